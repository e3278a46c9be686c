#pragma once
// One list of the metadata panel (the EXIF list or the IPTC list) as an item model with the columns
// "Attribute" and "Value", the row properties the metadata operations rely on, and the list's tag:
// the full path of the image file the rows describe.
//
// Row properties on column 0: the key (kRowKeyRole; only editable EXIF rows have one, unique in the
// list), the tag (kTagRole: the attribute name) and the small icon (kIconKeyRole: "editable" for
// the editable mark). The selection model is the one the panel's view shares, so "the selected row"
// means the same thing to the view and to fncDeleteAttribute.
#include "ListRoles.h"

#include <QItemSelectionModel>
#include <QStandardItemModel>

constexpr int kRowKeyRole = Qt::UserRole + 2;

class MetadataList : public QStandardItemModel {
    Q_OBJECT

  public:
    enum Column { Attribute = 0, Value = 1 };
    static constexpr const char* kEditableIcon = "editable";

    explicit MetadataList(QObject* parent = nullptr);

    // Full path of the image file whose metadata the rows show.
    QString Tag;

    // Appends a row; a non-empty key marks it editable (the editable icon). Returns its index.
    int AddRow(const QString& text, const QString& value, const QString& key = {},
               const QString& tag = {});
    QString RowText(int row) const;
    void SetRowText(int row, const QString& text);
    QString RowValue(int row) const;
    void SetRowValue(int row, const QString& value);
    QString RowKey(int row) const;
    QString RowTag(int row) const;
    // The row whose key is `key`, or -1.
    int FindKey(const QString& key, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;

    QItemSelectionModel* Selection() { return &m_selection; }
    // The current (selected) row, or -1.
    int SelectedRow() const;
    void SelectRow(int row);

  private:
    QItemSelectionModel m_selection;
};
