/*
 * Builds the panel's two-column model row by row and keeps each row's key, tag and icon as roles
 * on the Attribute cell. Rows are looked up by position, by key or through the selection. The
 * selection model is a member created over this model, so it lives and dies with it.
 */
#include "MetadataList.h"

MetadataList::MetadataList(QObject* parent) : QStandardItemModel(0, 2, parent), m_selection(this) {
    setHorizontalHeaderLabels({QStringLiteral("Attribute"), QStringLiteral("Value")});
}

int MetadataList::AddRow(const QString& text, const QString& value, const QString& key,
                         const QString& tag) {
    // Both cells are read-only in the view; values change only through the setters here.
    auto* first = new QStandardItem(text);
    first->setEditable(false);
    if (!key.isEmpty()) {
        first->setData(key, kRowKeyRole);
        first->setData(QString::fromLatin1(kEditableIcon), kIconKeyRole);
    }
    if (!tag.isEmpty())
        first->setData(tag, kTagRole);
    auto* second = new QStandardItem(value);
    second->setEditable(false);
    appendRow({first, second});
    // The appended row is always the last one.
    return rowCount() - 1;
}

// A row outside the list gives an invalid index, so the getters return an empty text and the
// setters change nothing.
QString MetadataList::RowText(int row) const {
    return data(index(row, Attribute)).toString();
}

void MetadataList::SetRowText(int row, const QString& text) {
    setData(index(row, Attribute), text);
}

QString MetadataList::RowValue(int row) const {
    return data(index(row, Value)).toString();
}

void MetadataList::SetRowValue(int row, const QString& value) {
    setData(index(row, Value), value);
}

QString MetadataList::RowKey(int row) const {
    return data(index(row, Attribute), kRowKeyRole).toString();
}

QString MetadataList::RowTag(int row) const {
    return data(index(row, Attribute), kTagRole).toString();
}

int MetadataList::FindKey(const QString& key, Qt::CaseSensitivity cs) const {
    for (int row = 0; row < rowCount(); ++row) {
        const QString rowKey = RowKey(row);
        // Rows without a key are skipped, so an empty key is never found.
        if (!rowKey.isEmpty() && rowKey.compare(key, cs) == 0)
            return row;
    }
    return -1;
}

int MetadataList::SelectedRow() const {
    // The current index wins over the selection; only without one is the first selected row used.
    const QModelIndex current = m_selection.currentIndex();
    if (current.isValid())
        return current.row();
    const QModelIndexList rows = m_selection.selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void MetadataList::SelectRow(int row) {
    m_selection.setCurrentIndex(index(row, Attribute),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
