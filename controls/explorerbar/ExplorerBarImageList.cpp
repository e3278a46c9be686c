#include "ExplorerBarImageList.h"

namespace explorerbar {

void KeyedImageList::add(const QString& key, const QImage& picture) {
    m_images.push_back({key, {picture}});
}

void KeyedImageList::add(const QString& key, std::vector<QImage> forms) {
    if (forms.empty())
        forms.emplace_back();
    m_images.push_back({key, std::move(forms)});
}

const KeyedImageList::Entry* KeyedImageList::entry(int index) const {
    if (index < 1 || index > static_cast<int>(m_images.size()))
        return nullptr;
    return &m_images[static_cast<std::size_t>(index - 1)];
}

std::optional<QString> KeyedImageList::key(int index) const {
    const Entry* found = entry(index);
    return found ? std::optional<QString>(found->key) : std::nullopt;
}

QImage KeyedImageList::picture(int index) const {
    const Entry* found = entry(index);
    return found ? found->forms.front() : QImage();
}

QImage KeyedImageList::pictureFor(int index, qreal ratio) const {
    const Entry* found = entry(index);
    if (!found)
        return {};
    // The coarsest form that still has a device pixel for each of the surface's; failing that,
    // the finest there is.
    const QImage* best = nullptr;
    for (const QImage& form : found->forms) {
        const qreal formRatio = form.devicePixelRatio();
        if (formRatio >= ratio && (!best || formRatio < best->devicePixelRatio()))
            best = &form;
    }
    if (!best)
        for (const QImage& form : found->forms)
            if (!best || form.devicePixelRatio() > best->devicePixelRatio())
                best = &form;
    return *best;
}

} // namespace explorerbar
