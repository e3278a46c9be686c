#pragma once
// The design-time properties a custom control stores with the window that contains it.
//
// Key and value pairs in the order the control writes them. A value equal to its writing
// default is left out; reading an absent key gives the reading default the caller names.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

class PropertyBag {
  public:
    // Appends the pair unless the value equals the default.
    void WriteProperty(const QString& name, const QVariant& value, const QVariant& defaultValue);
    // The stored value, or the default when the key is absent.
    QVariant ReadProperty(const QString& name, const QVariant& defaultValue) const;

    const QList<QPair<QString, QVariant>>& Entries() const { return mEntries; }
    void Clear() { mEntries.clear(); }

  private:
    QList<QPair<QString, QVariant>> mEntries;
};
