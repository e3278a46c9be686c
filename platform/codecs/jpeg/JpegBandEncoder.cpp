#include "JpegBandEncoder.h"

#include "Cancellation.h"
#include "JpegCompress.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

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

// The file as it grows, in memory of ours: whatever way the encode ends, nothing the library
// allocated or moved is left to be freed.
struct Destination {
    jpeg_destination_mgr base{};
    QByteArray out; // its size is the buffer's
};

// The first room; grown, doubling, as the file needs more.
constexpr qsizetype kFirstRoom = qsizetype(64) << 10;

void startOutput(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    bool made = true;
    try {
        d->out = QByteArray(kFirstRoom, Qt::Uninitialized);
    } catch (const std::bad_alloc&) {
        made = false;
    }
    if (!made)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    d->base.next_output_byte = reinterpret_cast<JOCTET*>(d->out.data());
    d->base.free_in_buffer = std::size_t(d->out.size());
}

// The buffer is full: it doubles.
boolean growOutput(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    const qsizetype used = d->out.size();
    bool grown = true;
    try {
        d->out.resize(2 * used);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    d->base.next_output_byte = reinterpret_cast<JOCTET*>(d->out.data()) + used;
    d->base.free_in_buffer = std::size_t(d->out.size() - used);
    return TRUE;
}

void finishOutput(j_compress_ptr cinfo) {
    auto* d = reinterpret_cast<Destination*>(cinfo->dest);
    d->out.resize(d->out.size() - qsizetype(d->base.free_in_buffer));
}

} // namespace

// Everything the encode touches between setjmp and a longjmp lives here, in memory.
struct BandEncoder::State {
    jpeg_compress_struct cinfo;
    ErrorManager errors;
    jpeg_progress_mgr progress{};
    Destination destination;
    const cancellation::Token* token = nullptr; // of the work the encode is part of
    bool created = false;
    bool failed = false;
    QString why;
    bool grey = false;
    QSize size;
    std::vector<JSAMPROW> rows;

    // Marks the encode failed for `why` and lets go of the library's state and of the file
    // written so far, so that none of it outlives the failure.
    void fail(const QString& reason) {
        failed = true;
        why = reason;
        if (created)
            jpeg_destroy_compress(&cinfo);
        created = false;
        destination.out = QByteArray();
    }
    void failInLibrary() {
        fail(tr("The JPEG encoder failed: %1").arg(QString::fromUtf8(errors.message)));
    }
};

namespace {

// Called by the library at each band written and at each row of blocks of its last passes: a
// cancelled work's encode ends there.
void watchToken(j_common_ptr cinfo) {
    const auto* token = *static_cast<const cancellation::Token* const*>(cinfo->client_data);
    if (!cancellation::requested(token))
        return;
    auto* errors = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(errors->message, sizeof(errors->message), "The encode was cancelled");
    std::longjmp(errors->jump, 1);
}

} // namespace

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

bool start(jpeg_compress_struct& cinfo, ErrorManager& errors, bool* created,
           jpeg_progress_mgr* progress, jpeg_destination_mgr* destination, QSize size,
           const EncodeOptions& options) {
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_create_compress(&cinfo);
    *created = true;
    cinfo.progress = progress;
    cinfo.dest = destination;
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
    m->token = cancellation::current();
    m->cinfo.client_data = &m->token;
    m->progress.progress_monitor = watchToken;
    m->destination.base.init_destination = startOutput;
    m->destination.base.empty_output_buffer = growOutput;
    m->destination.base.term_destination = finishOutput;
    if (!start(m->cinfo, m->errors, &m->created, &m->progress, &m->destination.base, size,
               options))
        m->failInLibrary();
}

BandEncoder::~BandEncoder() {
    if (m->created)
        jpeg_destroy_compress(&m->cinfo);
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
        m->fail(tr("The JPEG encoder was handed rows that do not fit the picture."));
        return false;
    }
    if (!writeRows(m->cinfo, m->errors, m->rows.data(), rows.height()))
        m->failInLibrary();
    return !m->failed;
}

QByteArray BandEncoder::finish(QString* error) {
    if (!m->failed && m->cinfo.next_scanline < m->cinfo.image_height)
        m->fail(tr("The JPEG encoder was handed fewer rows than the picture has."));
    if (!m->failed && !finishCompress(m->cinfo, m->errors))
        m->failInLibrary();
    if (m->failed) {
        if (error)
            *error = m->why;
        return {};
    }
    return std::exchange(m->destination.out, QByteArray());
}

} // namespace jpegcodec
