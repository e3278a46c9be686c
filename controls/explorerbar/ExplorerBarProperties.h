#pragma once
// The property set a container stores for each control it holds: keys and values in the order
// written. A value equal to its writing default is left out; reading an absent key gives the
// reading default, which may differ from the writing one.
#include <QString>
#include <QVariant>
#include <utility>
#include <vector>

namespace explorerbar {

class ebPropertyBag {
  public:
    QVariant ReadProperty(const QString& key, const QVariant& readDefault = {}) const;
    // Stores the value unless it equals writeDefault (an invalid default: always stored).
    void WriteProperty(const QString& key, const QVariant& value,
                       const QVariant& writeDefault = {});
    bool contains(const QString& key) const;
    const std::vector<std::pair<QString, QVariant>>& entries() const { return m_entries; }

  private:
    std::vector<std::pair<QString, QVariant>> m_entries;
};

} // namespace explorerbar
