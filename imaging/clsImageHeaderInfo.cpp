#include "clsImageHeaderInfo.h"

#include "BoundedFileReader.h"
#include "modConvert.h"

#include <QFileInfo>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint32_t kInt32Max = std::numeric_limits<std::int32_t>::max();

// JPEG markers that start a frame and carry its size: every SOFn except DHT (C4), JPG (C8) and
// DAC (CC), which share the range.
bool isStartOfFrame(std::uint32_t code) {
    return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
}

constexpr std::uint32_t kStartOfScan = 0xDA;
constexpr std::uint32_t kEndOfImage = 0xD9;
constexpr std::uint32_t kApp0 = 0xE0;

enum class JfifUnits : std::uint32_t { None = 0, DotsPerInch = 1, DotsPerCentimetre = 2 };
enum class TiffTag : std::uint32_t {
    ImageWidth = 256,
    ImageLength = 257,
    XResolution = 282,
    ResolutionUnit = 296
};
enum class TiffType : std::uint32_t { Short = 3 };
enum class TiffUnit : std::uint32_t { None = 1, Inch = 2, Centimetre = 3 };

} // namespace

bool clsImageHeaderInfo::ReadGIF_BMP_Header(const QString& path) {
    m_width = 0;
    m_height = 0;
    m_bitsPerPixel = 0;

    BoundedFileReader file(path);
    const auto head = file.read(0, 2);
    if (!head)
        return false;

    if (file.size() >= 3 && file.read(0, 3) == QByteArray("GIF")) {
        // Logical screen descriptor: width and height, then the packed byte whose low three bits
        // give the colour table's depth.
        const auto screen = file.read(0, 11);
        if (!screen)
            return false;
        m_width = static_cast<std::int32_t>(bytes::u16le(*screen, 6));
        m_height = static_cast<std::int32_t>(bytes::u16le(*screen, 8));
        m_bitsPerPixel = static_cast<std::uint8_t>((bytes::u8(*screen, 10) & 7) + 1);
        return true;
    }

    if (*head == QByteArray("BM")) {
        const auto info = file.read(0, 18);
        if (!info)
            return false;
        const std::uint32_t infoSize = bytes::u32le(*info, 14);
        if (infoSize == 12) {
            // The old core header holds 16-bit unsigned sizes and a 16-bit depth.
            const auto core = file.read(0, 26);
            if (!core)
                return false;
            m_width = static_cast<std::int32_t>(bytes::u16le(*core, 18));
            m_height = static_cast<std::int32_t>(bytes::u16le(*core, 20));
            m_bitsPerPixel = static_cast<std::uint8_t>(bytes::u16le(*core, 24));
            return true;
        }
        const auto header = file.read(0, 30);
        if (!header)
            return false;
        const auto width = static_cast<std::int32_t>(bytes::u32le(*header, 18));
        const auto height = static_cast<std::int32_t>(bytes::u32le(*header, 22));
        // A negative height marks rows stored top-down; the size is its absolute value.
        if (width < 0 || height == std::numeric_limits<std::int32_t>::min())
            return false;
        m_width = width;
        m_height = height < 0 ? -height : height;
        m_bitsPerPixel = static_cast<std::uint8_t>(bytes::u8(*header, 28));
        return true;
    }
    return false;
}

bool clsImageHeaderInfo::ReadJPEG_TIFF_PNG_Header(const QString& path) {
    if (!QFileInfo(path).isFile())
        return false;
    m_height = 0;
    m_width = 0;
    m_dpi = 0;
    m_bitsPerPixel = 0;
    m_isGray = false;

    BoundedFileReader file(path);
    if (!file.isOpen() || file.size() == 0)
        return false;
    const auto head = file.read(0, 2);
    if (!head)
        return false;

    const std::uint32_t b0 = bytes::u8(*head, 0);
    const std::uint32_t b1 = bytes::u8(*head, 1);
    if (*head == QByteArray("II"))
        return ReadTIFFHeader(file, false);
    if (*head == QByteArray("MM"))
        return ReadTIFFHeader(file, true);
    if (b0 == 0xFF && b1 == 0xD8)
        return ReadJPEGHeader(file);
    if (b0 == 0x89 && b1 == 0x50)
        return ReadPNGHeader(file);
    return false;
}

bool clsImageHeaderInfo::ReadJPEGHeader(BoundedFileReader& file) {
    // Walks the marker segments after SOI up to the first scan. A segment whose length is bad or
    // runs past the end of the file ends the walk; what was found before it stays.
    qint64 position = 2;
    while (const auto marker = file.read(position, 4)) {
        if (bytes::u8(*marker, 0) != 0xFF)
            break;
        const std::uint32_t code = bytes::u8(*marker, 1);
        if (code == kStartOfScan || code == kEndOfImage)
            break;
        const qint64 length = bytes::u16be(*marker, 2);
        if (length < 2 || !file.contains(position + 4, length - 2))
            break;

        if (code == kApp0 && length - 2 >= 12) {
            const auto data = file.read(position + 4, 12);
            if (data && data->startsWith(QByteArray("JFIF", 5))) {
                const auto units = static_cast<JfifUnits>(bytes::u8(*data, 7));
                const std::uint32_t density = bytes::u16be(*data, 8);
                if (units == JfifUnits::DotsPerInch)
                    m_dpi = static_cast<std::int32_t>(density);
                else if (units == JfifUnits::DotsPerCentimetre)
                    m_dpi = modConvert::fncRoundClamped(density * 2.54);
            }
        } else if (isStartOfFrame(code) && length - 2 >= 6) {
            if (const auto data = file.read(position + 4, 6)) {
                m_height = static_cast<std::int32_t>(bytes::u16be(*data, 1));
                m_width = static_cast<std::int32_t>(bytes::u16be(*data, 3));
                if (bytes::u8(*data, 5) == 1)
                    m_isGray = true;
            }
        }
        position += 2 + length;
    }
    if (m_dpi == 0)
        m_dpi = 1;
    m_bitsPerPixel = 24;
    return true;
}

bool clsImageHeaderInfo::ReadTIFFHeader(BoundedFileReader& file, bool bigEndian) {
    const auto u16 = [bigEndian](const QByteArray& b, qsizetype i) {
        return bigEndian ? bytes::u16be(b, i) : bytes::u16le(b, i);
    };
    const auto u32 = [bigEndian](const QByteArray& b, qsizetype i) {
        return bigEndian ? bytes::u32be(b, i) : bytes::u32le(b, i);
    };

    const auto header = file.read(0, 8);
    if (!header || u16(*header, 2) != 42)
        return false;
    const qint64 ifdOffset = u32(*header, 4);
    const auto countBytes = file.read(ifdOffset, 2);
    if (!countBytes)
        return false;
    const qint64 count = u16(*countBytes, 0);
    if (count == 0)
        return false;
    const auto entries = file.read(ifdOffset + 2, count * 12);
    if (!entries)
        return false;

    bool unitGiven = false;
    std::uint32_t unit = 0;
    double xResolution = 0.0;
    for (qint64 i = 0; i < count; ++i) {
        const qsizetype at = static_cast<qsizetype>(i * 12);
        const auto tag = static_cast<TiffTag>(u16(*entries, at));
        // A SHORT value sits in the first two bytes of the value field in either byte order.
        const bool isShort = static_cast<TiffType>(u16(*entries, at + 2)) == TiffType::Short;
        const std::uint32_t value = isShort ? u16(*entries, at + 8) : u32(*entries, at + 8);
        switch (tag) {
        case TiffTag::ImageWidth:
        case TiffTag::ImageLength:
            if (value > kInt32Max)
                return false;
            (tag == TiffTag::ImageWidth ? m_width : m_height) = static_cast<std::int32_t>(value);
            break;
        case TiffTag::XResolution: {
            const auto rational = file.read(value, 8);
            if (!rational)
                return false;
            const std::uint32_t denominator = u32(*rational, 4);
            if (denominator == 0)
                return false;
            xResolution = static_cast<double>(u32(*rational, 0)) / denominator;
            break;
        }
        case TiffTag::ResolutionUnit:
            if (value > 255)
                return false;
            unit = value;
            unitGiven = true;
            break;
        }
    }

    // Without a unit entry the resolution is in inches, the format's default.
    if (!unitGiven || static_cast<TiffUnit>(unit) == TiffUnit::Inch)
        m_dpi = modConvert::fncRoundClamped(xResolution);
    else
        m_dpi = modConvert::fncRoundClamped(std::trunc(xResolution * 2.54));
    m_bitsPerPixel = 24;
    return true;
}

bool clsImageHeaderInfo::ReadPNGHeader(BoundedFileReader& file) {
    const auto signature = file.read(2, 6);
    if (!signature || *signature != QByteArray("NG\r\n\x1A\n", 6))
        return false;

    qint64 position = 8;
    while (const auto chunk = file.read(position, 8)) {
        const qint64 length = bytes::u32be(*chunk, 0);
        const QByteArray type = chunk->mid(4, 4);
        if (type == "IDAT" || type == "IEND")
            return true;
        if (length > kInt32Max || !file.contains(position + 8, length + 4))
            return false;

        if (type == "IHDR" && length >= 13) {
            const auto data = file.read(position + 8, 13);
            if (!data)
                return false;
            const std::uint32_t width = bytes::u32be(*data, 0);
            const std::uint32_t height = bytes::u32be(*data, 4);
            if (width > kInt32Max || height > kInt32Max)
                return false;
            m_width = static_cast<std::int32_t>(width);
            m_height = static_cast<std::int32_t>(height);
            m_bitsPerPixel = static_cast<std::uint8_t>(bytes::u8(*data, 8));
            if (m_bitsPerPixel == 8) {
                const std::uint32_t colourType = bytes::u8(*data, 9);
                if (colourType == 0 || colourType == 4)
                    m_isGray = true;
                else if (colourType == 2 || colourType == 6)
                    m_bitsPerPixel = 24;
            }
        } else if (type == "pHYs" && length >= 9) {
            const auto data = file.read(position + 8, 9);
            if (!data)
                return false;
            if (bytes::u8(*data, 8) == 1) // pixels per metre
                m_dpi = modConvert::fncRoundClamped(bytes::u32be(*data, 0) * 0.0254);
        }
        position += 12 + length;
    }
    // The file ended before the image data.
    return false;
}
