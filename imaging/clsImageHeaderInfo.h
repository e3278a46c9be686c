#pragma once
// Size, depth and resolution of a GIF, BMP, JPEG, TIFF or PNG file, read from its first bytes
// without decoding the image. The folder view fills its "Resolution" column from it.
//
// A file that is missing, truncated or malformed gives the neutral result for that file only
// (zeros, and false from the reader); no reader ever raises. Every offset and length taken from
// the file is checked against the file's size before it is used.
#include <QString>
#include <cstdint>

class BoundedFileReader;

class clsImageHeaderInfo {
  public:
    // GIF and BMP files. Resets Width, Height and BitsPerPixel (dpi and IsGray keep their
    // values); true when the file was recognised and its header read whole.
    bool ReadGIF_BMP_Header(const QString& path);

    // JPEG, TIFF (either byte order) and PNG files. A missing file gives false and changes
    // nothing; otherwise every value is reset first and the values read before a failure stay.
    bool ReadJPEG_TIFF_PNG_Header(const QString& path);

    std::int32_t dpi() const { return m_dpi; }
    bool IsGray() const { return m_isGray; }
    std::int32_t Width() const { return m_width; }
    std::int32_t Height() const { return m_height; }
    std::uint8_t BitsPerPixel() const { return m_bitsPerPixel; }

  private:
    bool ReadJPEGHeader(BoundedFileReader& file);
    bool ReadTIFFHeader(BoundedFileReader& file, bool bigEndian);
    bool ReadPNGHeader(BoundedFileReader& file);

    std::int32_t m_height = 0;
    std::int32_t m_width = 0;
    std::int32_t m_dpi = 0;
    std::uint8_t m_bitsPerPixel = 0;
    bool m_isGray = false;
};
