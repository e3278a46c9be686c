#pragma once
// The image lists that can supply the explorer bar's item icons.
//
// The bar only asks a list what kind it is, how many images it holds, the key of an image and the
// picture of an image; all positions are 1-based. A list may lack a member (a list of the second
// kind has no keys): it answers std::nullopt, and the bar treats that as a failed question.
#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace explorerbar {

// m_iImageListKind: how the bar reaches the list and draws its pictures.
enum class ImageListKind : std::int16_t {
    Other = 0,          // not recognised: no icons
    CommonControls = 1, // keyed pictures, drawn scaled to 16 x 16
    VbalImageList = 2,  // numbered pictures, drawn at their own size
};

class ebImageList {
  public:
    virtual ~ebImageList() = default;
    virtual ImageListKind kind() const = 0;
    // Number of images; nullopt when the list cannot say.
    virtual std::optional<int> count() const = 0;
    // Key of image `index` (1-based); nullopt when the list has no keys or no such image.
    virtual std::optional<QString> key(int index) const = 0;
    // Picture of image `index` (1-based); a null image when the list rejects the index.
    virtual QImage picture(int index) const = 0;
    // The form of image `index` to draw on a surface of device pixel ratio `ratio`; a list that
    // holds one form per image gives that one.
    virtual QImage pictureFor(int index, qreal ratio) const {
        (void)ratio;
        return picture(index);
    }
};

// The keyed list the program fills with its task icons.
class KeyedImageList : public ebImageList {
  public:
    void add(const QString& key, const QImage& picture);
    // An image with a form for each screen it may be drawn on: `forms` starts with the plain one,
    // the others carry their device pixel ratio.
    void add(const QString& key, std::vector<QImage> forms);

    ImageListKind kind() const override { return ImageListKind::CommonControls; }
    std::optional<int> count() const override { return static_cast<int>(m_images.size()); }
    std::optional<QString> key(int index) const override;
    QImage picture(int index) const override;
    QImage pictureFor(int index, qreal ratio) const override;

  private:
    struct Entry {
        QString key;
        std::vector<QImage> forms; // never empty; the first is the plain picture
    };
    const Entry* entry(int index) const;
    std::vector<Entry> m_images;
};

} // namespace explorerbar
