/*
 * Stores pairs in a list searched linearly by exact name; rewriting a key replaces its value in
 * place and keeps first-write order, and a default value never removes an earlier entry.
 */
#include "PropertyBag.h"

void PropertyBag::WriteProperty(const QString& name, const QVariant& value,
                                const QVariant& defaultValue) {
    if (value == defaultValue)
        return;
    for (auto& entry : mEntries) {
        if (entry.first == name) {
            entry.second = value;
            return;
        }
    }
    mEntries.append({name, value});
}

QVariant PropertyBag::ReadProperty(const QString& name, const QVariant& defaultValue) const {
    for (const auto& entry : mEntries) {
        if (entry.first == name)
            return entry.second;
    }
    return defaultValue;
}
