#include "modJPEG2000.h"

#include "DecoderHelper.h"
#include "FittedSize.h"
#include "ImageClaim.h"
#include "LoadMode.h"
#include "MappedFile.h"
#include "RegularFile.h"
#include "SharedMemory.h"

#include <QFile>
#include <QLoggingCategory>
#include <algorithm>
#include <cstring>
#include <memory>
#include <openjpeg.h>

Q_LOGGING_CATEGORY(lcJpeg2000, "quillomar.imaging.jpeg2000", QtWarningMsg)

namespace modJPEG2000 {

namespace {

void logMessage(const char* message, void*) {
    qCDebug(lcJpeg2000) << message;
}

struct CodecDeleter {
    void operator()(opj_codec_t* codec) const { opj_destroy_codec(codec); }
};
struct StreamDeleter {
    void operator()(opj_stream_t* stream) const { opj_stream_destroy(stream); }
};
struct ImageDeleter {
    void operator()(opj_image_t* image) const { opj_image_destroy(image); }
};

// A jp2 file starts with its signature box; a codestream with SOC followed by SIZ. The
// extension is the fallback for bytes that show neither.
OPJ_CODEC_FORMAT codecFor(const QByteArray& bytes, const QString& extension) {
    if (bytes.startsWith(QByteArray("\x00\x00\x00\x0CjP  \r\n\x87\n", 12)))
        return OPJ_CODEC_JP2;
    if (bytes.startsWith(QByteArray("\xFF\x4F\xFF\x51", 4)))
        return OPJ_CODEC_J2K;
    const QString lower = extension.toLower();
    if (lower == QLatin1String("jp2"))
        return OPJ_CODEC_JP2;
    if (lower == QLatin1String("j2k") || lower == QLatin1String("jpc") ||
        lower == QLatin1String("j2c"))
        return OPJ_CODEC_J2K;
    return OPJ_CODEC_UNKNOWN;
}

// The decoder reads the file's bytes in memory.
struct MemoryStream {
    const QByteArray* bytes = nullptr;
    OPJ_OFF_T position = 0;
};

OPJ_SIZE_T readMemory(void* buffer, OPJ_SIZE_T size, void* data) {
    auto* stream = static_cast<MemoryStream*>(data);
    const OPJ_OFF_T left = stream->bytes->size() - stream->position;
    if (left <= 0)
        return OPJ_SIZE_T(-1);
    const OPJ_SIZE_T count = std::min<OPJ_SIZE_T>(size, OPJ_SIZE_T(left));
    std::memcpy(buffer, stream->bytes->constData() + stream->position, count);
    stream->position += OPJ_OFF_T(count);
    return count;
}

OPJ_OFF_T skipMemory(OPJ_OFF_T count, void* data) {
    auto* stream = static_cast<MemoryStream*>(data);
    const OPJ_OFF_T target =
        std::clamp<OPJ_OFF_T>(stream->position + count, 0, stream->bytes->size());
    const OPJ_OFF_T skipped = target - stream->position;
    stream->position = target;
    return skipped;
}

OPJ_BOOL seekMemory(OPJ_OFF_T at, void* data) {
    auto* stream = static_cast<MemoryStream*>(data);
    if (at < 0 || at > stream->bytes->size())
        return OPJ_FALSE;
    stream->position = at;
    return OPJ_TRUE;
}

opj_stream_t* memoryStream(MemoryStream& source) {
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_TRUE);
    if (!stream)
        return nullptr;
    opj_stream_set_user_data(stream, &source, nullptr);
    opj_stream_set_user_data_length(stream, OPJ_UINT64(source.bytes->size()));
    opj_stream_set_read_function(stream, readMemory);
    opj_stream_set_skip_function(stream, skipMemory);
    opj_stream_set_seek_function(stream, seekMemory);
    return stream;
}

// One component sampled at image pixel (x, y), brought to 0..255.
class ComponentReader {
  public:
    explicit ComponentReader(const opj_image_comp_t& component) : m_c(component) {
        m_offset = component.sgnd ? (1 << (component.prec - 1)) : 0;
        m_max = (1LL << component.prec) - 1;
    }
    int at(OPJ_UINT32 x, OPJ_UINT32 y) const {
        const OPJ_UINT32 cx = std::min(x / m_c.dx, m_c.w - 1);
        const OPJ_UINT32 cy = std::min(y / m_c.dy, m_c.h - 1);
        const long long value = std::clamp<long long>(
            static_cast<long long>(m_c.data[std::size_t(cy) * m_c.w + cx]) + m_offset, 0, m_max);
        return static_cast<int>((value * 255 + m_max / 2) / m_max);
    }

  private:
    const opj_image_comp_t& m_c;
    long long m_offset = 0;
    long long m_max = 255;
};

bool componentsUsable(const opj_image_t& image, OPJ_UINT32 count) {
    for (OPJ_UINT32 i = 0; i < count; ++i) {
        const opj_image_comp_t& c = image.comps[i];
        if (!c.data || c.w == 0 || c.h == 0 || c.dx == 0 || c.dy == 0 || c.prec == 0 || c.prec > 31)
            return false;
    }
    return true;
}

QRgb fromYcc(int y, int cb, int cr) {
    const double r = y + 1.402 * (cr - 128);
    const double g = y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128);
    const double b = y + 1.772 * (cb - 128);
    const auto clamp8 = [](double v) { return std::clamp(int(v + 0.5), 0, 255); };
    return qRgb(clamp8(r), clamp8(g), clamp8(b));
}

QImage toPicture(const opj_image_t& image) {
    const OPJ_UINT32 components = image.numcomps;
    if (components == 0 || image.x1 <= image.x0 || image.y1 <= image.y0)
        return {};
    // The first component has full resolution in every file this reader meets; the others are
    // sampled through their own subsampling factors.
    const OPJ_UINT32 width = image.comps[0].w;
    const OPJ_UINT32 height = image.comps[0].h;
    const bool colour = components >= 3;
    const bool alpha = components == 2 || components >= 4;
    if (!componentsUsable(image, std::min<OPJ_UINT32>(components, 4)) ||
        qint64(width) * height > kMaxPicturePixels)
        return {};

    QImage picture = sharedmemory::allocatePicture(
        int(width), int(height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (picture.isNull())
        return {};
    const ComponentReader first(image.comps[0]);
    const std::unique_ptr<ComponentReader> second =
        components >= 2 ? std::make_unique<ComponentReader>(image.comps[1]) : nullptr;
    const std::unique_ptr<ComponentReader> third =
        colour ? std::make_unique<ComponentReader>(image.comps[2]) : nullptr;
    const std::unique_ptr<ComponentReader> alphaReader =
        alpha ? std::make_unique<ComponentReader>(image.comps[colour ? 3 : 1]) : nullptr;
    const bool ycc = colour && image.color_space == OPJ_CLRSPC_SYCC;

    for (OPJ_UINT32 y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(int(y)));
        for (OPJ_UINT32 x = 0; x < width; ++x) {
            const int v0 = first.at(x, y);
            QRgb pixel = qRgb(v0, v0, v0);
            if (colour) {
                const int v1 = second->at(x, y);
                const int v2 = third->at(x, y);
                pixel = ycc ? fromYcc(v0, v1, v2) : qRgb(v0, v1, v2);
            }
            line[x] = alpha ? qRgba(qRed(pixel), qGreen(pixel), qBlue(pixel), alphaReader->at(x, y))
                            : pixel;
        }
    }
    return picture;
}

// The image's size at resolution level `reduce`: each level halves the grid, rounding up.
QSize reducedSize(const opj_image_t& image, OPJ_UINT32 reduce) {
    const auto side = [reduce](OPJ_UINT32 from, OPJ_UINT32 to) {
        const auto ceilShift = [reduce](OPJ_UINT32 v) {
            return (quint64(v) + (quint64(1) << reduce) - 1) >> reduce;
        };
        return int(ceilShift(to) - ceilShift(from));
    };
    return QSize(side(image.x0, image.x1), side(image.y0, image.y1));
}

// The fewest resolution levels any component of the codestream has (1: the whole picture only).
OPJ_UINT32 resolutionLevels(opj_codec_t* codec, OPJ_UINT32 components) {
    opj_codestream_info_v2_t* info = opj_get_cstr_info(codec);
    if (!info)
        return 1;
    OPJ_UINT32 levels = 1;
    if (const opj_tccp_info_t* tccp = info->m_default_tile_info.tccp_info) {
        levels = tccp[0].numresolutions;
        for (OPJ_UINT32 i = 1; i < components && i < info->nbcomps; ++i)
            levels = std::min(levels, tccp[i].numresolutions);
    }
    opj_destroy_cstr_info(&info);
    return std::max<OPJ_UINT32>(levels, 1);
}

QByteArray fileBytes(const QString& path) {
    QFile file;
    return regularfile::open(file, path) ? mappedfile::readWhole(file).bytes : QByteArray();
}

// Decodes the file whole, or, with a pane, at the smallest resolution level whose picture still
// covers the whole picture fitted into the pane; then a null image when only the whole one does.
// Why there is no picture goes to *why when the file is damaged or too large.
Reduced decode(const QByteArray& bytes, const QString& extension, QSize pane, QString* why) {
    const OPJ_CODEC_FORMAT format = codecFor(bytes, extension);
    if (format == OPJ_CODEC_UNKNOWN)
        return {};
    const auto failure = [&bytes](imageclaim::Jpeg2000Stage stage) {
        return imageclaim::jpeg2000Failure(bytes, stage);
    };
    MemoryStream source{&bytes};
    std::unique_ptr<opj_stream_t, StreamDeleter> stream(memoryStream(source));
    std::unique_ptr<opj_codec_t, CodecDeleter> codec(opj_create_decompress(format));
    if (!stream || !codec)
        return {};
    opj_set_info_handler(codec.get(), logMessage, nullptr);
    opj_set_warning_handler(codec.get(), logMessage, nullptr);
    opj_set_error_handler(codec.get(), logMessage, nullptr);

    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    if (!opj_setup_decoder(codec.get(), &parameters))
        return {};

    opj_image_t* rawImage = nullptr;
    if (!opj_read_header(stream.get(), codec.get(), &rawImage)) {
        *why = failure(imageclaim::Jpeg2000Stage::Header);
        return {};
    }
    std::unique_ptr<opj_image_t, ImageDeleter> image(rawImage);
    // The header's size is checked before the decoder allocates anything for the pixels; a
    // reduced decode is refused whatever the whole one is, so both tell the same.
    const qint64 width = qint64(image->x1) - image->x0;
    const qint64 height = qint64(image->y1) - image->y0;
    if (width <= 0 || height <= 0 || width * height > kMaxPicturePixels) {
        *why = failure(imageclaim::Jpeg2000Stage::Header);
        return {};
    }
    if (const QString refused = imageclaim::jpeg2000Refusal(width, height, image->numcomps);
        !refused.isEmpty()) {
        *why = refused;
        return {};
    }
    if (!pane.isEmpty()) {
        const QSize target = fncFittedSize(QSize(int(width), int(height)), pane);
        OPJ_UINT32 reduce = resolutionLevels(codec.get(), image->numcomps) - 1;
        while (reduce > 0) {
            const QSize reduced = reducedSize(*image, reduce);
            if (reduced.width() >= target.width() && reduced.height() >= target.height())
                break;
            --reduce;
        }
        if (reduce == 0 || !opj_set_decoded_resolution_factor(codec.get(), reduce))
            return {};
    }
    if (!opj_decode(codec.get(), stream.get(), image.get()) ||
        !opj_end_decompress(codec.get(), stream.get())) {
        *why = failure(imageclaim::Jpeg2000Stage::Data);
        return {};
    }
    return {toPicture(*image), QSize(int(width), int(height))};
}

} // namespace

QImage fncLoadJPEG2000InProcess(const QString& path, const QString& extension, QString* why) {
    QString reason;
    QImage image = decode(fileBytes(path), extension, {}, &reason).image;
    if (why)
        *why = reason;
    return image;
}

QImage fncDecodeJPEG2000InProcess(const QByteArray& bytes, QString* why) {
    QString reason;
    QImage image = decode(bytes, {}, {}, &reason).image;
    if (why)
        *why = reason;
    return image;
}

Reduced fncLoadJPEG2000Reduced(const QString& path, const QString& extension, QSize pane) {
    const decoderhelper::Reply reply = decoderhelper::run(
        decoderhelper::Job::Jpeg2000Reduced, decoderhelper::pack(path, extension, pane));
    if (reply.image.isNull())
        return {};
    return {reply.image, reply.size};
}

Reduced fncLoadJPEG2000ReducedInProcess(const QString& path, const QString& extension, QSize pane) {
    if (pane.isEmpty())
        return {};
    QString ignored; // the whole road tells why
    return decode(fileBytes(path), extension, pane, &ignored);
}

} // namespace modJPEG2000
