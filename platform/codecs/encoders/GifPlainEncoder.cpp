#include "GifPlainEncoder.h"

namespace gifplainencoder {

namespace {

using Kind = colorreduction::ReducedImage::Kind;

void put16(QByteArray& out, int value) {
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Packs codes of a fixed width, least significant bit first, into 255-byte sub-blocks.
class CodeWriter {
  public:
    explicit CodeWriter(QByteArray& out) : m_out(out) {}
    void write(int code, int width) {
        m_bits |= std::uint32_t(code) << m_count;
        m_count += width;
        while (m_count >= 8) {
            byte(std::uint8_t(m_bits & 0xFF));
            m_bits >>= 8;
            m_count -= 8;
        }
    }
    void finish() {
        if (m_count > 0)
            byte(std::uint8_t(m_bits & 0xFF));
        if (!m_block.isEmpty())
            flushBlock();
        m_out.append(char(0)); // block terminator
    }

  private:
    void byte(std::uint8_t b) {
        m_block.append(char(b));
        if (m_block.size() == 255)
            flushBlock();
    }
    void flushBlock() {
        m_out.append(char(m_block.size()));
        m_out.append(m_block);
        m_block.clear();
    }
    QByteArray& m_out;
    QByteArray m_block;
    std::uint32_t m_bits = 0;
    int m_count = 0;
};

} // namespace

QByteArray encode(const colorreduction::ReducedImage& image) {
    const int bits = image.kind == Kind::Gray8 ? 8 : image.bits;
    const int tableBits = std::max(1, bits); // colour table of 2^tableBits entries
    const int minimumCodeSize = std::max(2, bits);

    QByteArray out("GIF89a");
    put16(out, image.width);
    put16(out, image.height);
    out.append(char(0x80 | ((tableBits - 1) << 4) | (tableBits - 1))); // global table follows
    out.append(char(0));                                               // background index
    out.append(char(0));                                               // aspect ratio
    for (int i = 0; i < (1 << tableBits); ++i) {
        QRgb c = qRgb(i, i, i);
        if (image.kind == Kind::Palette)
            c = i < image.palette.size() ? image.palette[i] : qRgb(0, 0, 0);
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (image.transparentIndex >= 0) {
        out.append(QByteArray::fromHex("21F90401")); // graphic control: transparent colour given
        put16(out, 0);
        out.append(char(image.transparentIndex));
        out.append(char(0));
    }
    out.append(char(0x2C)); // image descriptor
    put16(out, 0);
    put16(out, 0);
    put16(out, image.width);
    put16(out, image.height);
    out.append(char(0));
    out.append(char(minimumCodeSize));

    const int clearCode = 1 << minimumCodeSize;
    const int endCode = clearCode + 1;
    const int width = minimumCodeSize + 1;
    // The decoder adds a table entry per code after the first; clearing before the table reaches
    // the next power of two keeps the code width fixed.
    const int literalsPerClear = std::max(1, (1 << width) - clearCode - 3); // one to spare
    CodeWriter writer(out);
    writer.write(clearCode, width);
    int sinceClear = 0;
    for (int y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.row(y);
        for (int x = 0; x < image.width; ++x) {
            if (sinceClear == literalsPerClear) {
                writer.write(clearCode, width);
                sinceClear = 0;
            }
            writer.write(image.indexAt(row, x), width);
            ++sinceClear;
        }
    }
    writer.write(endCode, width);
    writer.finish();
    out.append(char(0x3B)); // trailer
    return out;
}

} // namespace gifplainencoder
