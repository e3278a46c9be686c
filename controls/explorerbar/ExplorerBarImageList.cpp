#include "ExplorerBarImageList.h"

namespace explorerbar {

void KeyedImageList::add(const QString& key, const QImage& picture) {
    m_images.push_back({key, picture});
}

std::optional<QString> KeyedImageList::key(int index) const {
    if (index < 1 || index > static_cast<int>(m_images.size()))
        return std::nullopt;
    return m_images[static_cast<std::size_t>(index - 1)].key;
}

QImage KeyedImageList::picture(int index) const {
    if (index < 1 || index > static_cast<int>(m_images.size()))
        return {};
    return m_images[static_cast<std::size_t>(index - 1)].picture;
}

} // namespace explorerbar
