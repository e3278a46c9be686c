/*
 * Keeps a control's properties as key and value pairs in writing order, found by a linear scan
 * with exact key comparison.
 */
#include "ExplorerBarProperties.h"

namespace explorerbar {

QVariant ebPropertyBag::ReadProperty(const QString& key, const QVariant& readDefault) const {
    for (const auto& [stored, value] : m_entries)
        if (stored == key)
            return value;
    return readDefault;
}

void ebPropertyBag::WriteProperty(const QString& key, const QVariant& value,
                                  const QVariant& writeDefault) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->first == key) {
            m_entries.erase(it);
            break;
        }
    // The old entry is already gone, so writing a value equal to a valid default deletes the key,
    // and later reads fall back to their own default.
    if (writeDefault.isValid() && value == writeDefault)
        return;
    m_entries.emplace_back(key, value);
}

bool ebPropertyBag::contains(const QString& key) const {
    for (const auto& entry : m_entries)
        if (entry.first == key)
            return true;
    return false;
}

} // namespace explorerbar
