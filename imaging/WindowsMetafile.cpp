#include "WindowsMetafile.h"

#include "DecoderHelper.h"
#include "FormatClaims.h"
#include "LoadMode.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <libwmf/api.h>
#include <libwmf/gd.h>
#include <mutex>

namespace wmf {

namespace {

constexpr qint64 kMaxMetafileBytes = 64LL << 20;
constexpr double kScreenDpi = 96.0;

class Player {
  public:
    Player() {
        wmfAPI_Options options{};
        options.function = wmf_gd_function;
        const unsigned long flags =
            WMF_OPT_FUNCTION | WMF_OPT_IGNORE_NONFATAL | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG;
        if (wmf_api_create(&m_api, flags, &options) != wmf_E_None) {
            if (m_api)
                wmf_api_destroy(m_api);
            m_api = nullptr;
        }
    }
    ~Player() {
        if (m_api)
            wmf_api_destroy(m_api);
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    wmfAPI* api() const { return m_api; }

  private:
    wmfAPI* m_api = nullptr;
};

int appendToBuffer(void* context, char* data, int length) {
    static_cast<QByteArray*>(context)->append(data, length);
    return length;
}

} // namespace

bool looksLikeMetafile(const QByteArray& head) {
    return imageclaim::isMetafile(head);
}

QImage render(const QByteArray& metafile, QSize size, QSize* naturalSize) {
    const decoderhelper::Reply reply =
        decoderhelper::run(decoderhelper::Job::Metafile, decoderhelper::pack(size), metafile);
    if (naturalSize && !reply.image.isNull())
        *naturalSize = reply.size;
    return reply.image;
}

QImage renderInProcess(const QString& path, QSize size, QSize* naturalSize) {
    QFile file;
    if (!regularfile::open(file, path) || file.size() > kMaxMetafileBytes)
        return {};
    return renderInProcess(file.readAll(), size, naturalSize);
}

QImage renderInProcess(const QByteArray& metafile, QSize size, QSize* naturalSize, QString* why) {
    if (!looksLikeMetafile(metafile) || metafile.size() > kMaxMetafileBytes)
        return {};
    QByteArray data = metafile; // the library takes bytes it may write to
    data.detach();

    // The library keeps per-process font tables; one metafile is played at a time.
    static std::mutex lock;
    std::lock_guard guard(lock);
    QByteArray png; // filled while the player draws; outlives it
    Player player;
    wmfAPI* api = player.api();
    if (!api || wmf_mem_open(api, reinterpret_cast<unsigned char*>(data.data()),
                             long(data.size())) != wmf_E_None)
        return {};
    wmfD_Rect bounds{};
    unsigned int width = 0;
    unsigned int height = 0;
    if (wmf_scan(api, 0, &bounds) != wmf_E_None ||
        wmf_display_size(api, &width, &height, kScreenDpi, kScreenDpi) != wmf_E_None ||
        width == 0 || height == 0) {
        if (why)
            *why = QCoreApplication::translate("ImageBox",
                                               "The image is damaged: its drawing cannot be read.");
        return {};
    }
    if (naturalSize)
        *naturalSize = QSize(int(width), int(height));
    const QSize target = size.isEmpty() ? QSize(int(width), int(height)) : size;
    if (target.isEmpty() || qint64(target.width()) * target.height() > kMaxPicturePixels)
        return {};

    // Drawn into a PNG held in memory: the library then releases its own drawing surface.
    wmf_gd_t* device = WMF_GD_GetData(api);
    device->type = wmf_gd_png;
    device->width = unsigned(target.width());
    device->height = unsigned(target.height());
    device->bbox = bounds;
    device->flags |= WMF_GD_OUTPUT_MEMORY | WMF_GD_OWN_BUFFER;
    device->sink.context = &png;
    device->sink.function = appendToBuffer;
    if (wmf_play(api, 0, &bounds) != wmf_E_None)
        return {};
    return QImage::fromData(png, "PNG").convertToFormat(QImage::Format_ARGB32);
}

} // namespace wmf
