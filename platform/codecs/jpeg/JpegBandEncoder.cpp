#include "JpegBandEncoder.h"

#include "JpegCompress.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <jpeglib.h>
#include <vector>

namespace jpegcodec {

namespace {

QString tr(const char* text) {
    return QCoreApplication::translate("ImageBox", text);
}

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void exitOnError(j_common_ptr cinfo) {
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr, int) {}

} // namespace

// Everything the encode touches between setjmp and a longjmp lives here, in memory.
struct BandEncoder::State {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    bool created = false;
    bool failed = false;
    QString why;
    bool grey = false;
    QSize size;
    std::vector<JSAMPROW> rows;
};

QString sizeRefusal(QSize size) {
    // The JPEG format's own bound on a side, as libjpeg keeps it.
    constexpr int kLargestSide = 65500;
    if (size.width() <= kLargestSide && size.height() <= kLargestSide)
        return {};
    return tr("The picture is %1 x %2 pixels: a JPEG file holds at most %3 pixels a side.")
        .arg(QString::number(size.width()), QString::number(size.height()),
             QString::number(kLargestSide));
}

QImage encoderInput(const QImage& source, bool grey) {
    QImage image;
    if (source.hasAlphaChannel()) {
        image = QImage(source.size(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawImage(0, 0, source);
    } else {
        image = source.convertToFormat(QImage::Format_RGB32);
    }
    if (grey)
        image = image.convertToFormat(QImage::Format_Grayscale8);
    return image;
}

namespace {

bool start(jpeg_compress_struct& cinfo, ErrorManager& errors, bool* created, unsigned char** out,
           unsigned long* outSize, QSize size, const EncodeOptions& options) {
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_compress(&cinfo);
    *created = true;
    jpeg_mem_dest(&cinfo, out, outSize);
    jpegcompress::configure(&cinfo, size.width(), size.height(),
                            options.grey ? jpegcompress::Layout::Grey8
                                         : jpegcompress::Layout::Rgb32,
                            {options.quality, options.progressive});
    jpeg_start_compress(&cinfo, TRUE);
    return true;
}

bool writeRows(jpeg_compress_struct& cinfo, ErrorManager& errors, JSAMPROW* rows, int count) {
    if (setjmp(errors.jump) != 0)
        return false;
    for (int written = 0; written < count;)
        written += int(jpeg_write_scanlines(&cinfo, rows + written, JDIMENSION(count - written)));
    return true;
}

bool finishCompress(jpeg_compress_struct& cinfo, ErrorManager& errors) {
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

BandEncoder::BandEncoder(QSize size, const EncodeOptions& options) : m(std::make_unique<State>()) {
    m->grey = options.grey;
    m->size = size;
    m->why = sizeRefusal(size);
    if (!m->why.isEmpty() || size.isEmpty()) {
        m->failed = true;
        return;
    }
    std::memset(&m->cinfo, 0, sizeof(m->cinfo));
    std::memset(&m->errors, 0, sizeof(m->errors));
    m->cinfo.err = jpeg_std_error(&m->errors.base);
    m->errors.base.error_exit = exitOnError;
    m->errors.base.emit_message = ignoreMessage;
    if (!start(m->cinfo, m->errors, &m->created, &m->out, &m->outSize, size, options)) {
        m->failed = true;
        m->why = tr("The JPEG encoder failed: %1").arg(QString::fromUtf8(m->errors.message));
    }
}

BandEncoder::~BandEncoder() {
    if (m->created)
        jpeg_destroy_compress(&m->cinfo);
    std::free(m->out);
}

bool BandEncoder::failed() const {
    return m->failed;
}

bool BandEncoder::write(const QImage& band) {
    if (m->failed)
        return false;
    const QImage rows = encoderInput(band, m->grey);
    m->rows.resize(std::size_t(rows.height()));
    for (int y = 0; y < rows.height(); ++y)
        m->rows[std::size_t(y)] = const_cast<JSAMPROW>(rows.constScanLine(y));
    if (rows.width() != m->size.width() ||
        m->cinfo.next_scanline + JDIMENSION(rows.height()) > m->cinfo.image_height) {
        m->failed = true;
        m->why = tr("The JPEG encoder was handed rows that do not fit the picture.");
        return false;
    }
    if (!writeRows(m->cinfo, m->errors, m->rows.data(), rows.height())) {
        m->failed = true;
        m->why = tr("The JPEG encoder failed: %1").arg(QString::fromUtf8(m->errors.message));
    }
    return !m->failed;
}

QByteArray BandEncoder::finish(QString* error) {
    if (!m->failed && m->cinfo.next_scanline < m->cinfo.image_height) {
        m->failed = true;
        m->why = tr("The JPEG encoder was handed fewer rows than the picture has.");
    }
    if (!m->failed && !finishCompress(m->cinfo, m->errors)) {
        m->failed = true;
        m->why = tr("The JPEG encoder failed: %1").arg(QString::fromUtf8(m->errors.message));
    }
    if (m->failed) {
        if (error)
            *error = m->why;
        return {};
    }
    return QByteArray(reinterpret_cast<const char*>(m->out), qsizetype(m->outSize));
}

} // namespace jpegcodec
