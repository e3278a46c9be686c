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

// The rows of a grey picture laid straight into the planes the library encodes in colour: a pixel
// whose red, green and blue are one value v has a brightness of v and colour differences of
// exactly their middle, 128, in the library's conversion (fixed point, whose weights sum to one
// exactly), and halving planes of one value leaves that value. The library takes the planes an
// iMCU row at a time, as wide as its blocks, each plane's edge repeated as its own conversion
// repeats the picture's last column and last row.
struct GreyPlanes {
    int lines = 0; // of the brightness plane in an iMCU row
    int filled = 0;
    int width = 0; // of the picture
    std::vector<JSAMPLE> luma;
    std::vector<JSAMPLE> chroma; // the colour differences: both the middle value
    std::vector<JSAMPROW> lumaRows;
    std::vector<JSAMPROW> chromaRows;
    JSAMPARRAY planes[3] = {};

    void setUp(const jpeg_compress_struct& cinfo) {
        width = int(cinfo.image_width);
        lines = cinfo.comp_info[0].v_samp_factor * DCTSIZE;
        const std::size_t lumaWidth = std::size_t(cinfo.comp_info[0].width_in_blocks) * DCTSIZE;
        const std::size_t chromaLines = std::size_t(cinfo.comp_info[1].v_samp_factor) * DCTSIZE;
        const std::size_t chromaWidth = std::size_t(cinfo.comp_info[1].width_in_blocks) * DCTSIZE;
        luma.assign(lumaWidth * std::size_t(lines), 0);
        chroma.assign(chromaWidth * chromaLines, JSAMPLE(CENTERJSAMPLE));
        for (int y = 0; y < lines; ++y)
            lumaRows.push_back(luma.data() + lumaWidth * std::size_t(y));
        for (std::size_t y = 0; y < chromaLines; ++y)
            chromaRows.push_back(chroma.data() + chromaWidth * y);
        planes[0] = lumaRows.data();
        planes[1] = chromaRows.data();
        planes[2] = chromaRows.data();
    }
    // Lays a row into the next row of the brightness plane; true once the plane is full.
    bool add(const uchar* row) {
        JSAMPLE* to = lumaRows[std::size_t(filled)];
        std::memcpy(to, row, std::size_t(width));
        const std::size_t lumaWidth = luma.size() / std::size_t(lines);
        std::fill(to + width, to + lumaWidth, to[width - 1]);
        return ++filled == lines;
    }
    // Fills the rows below the last one with it.
    void padBottom() {
        const std::size_t lumaWidth = luma.size() / std::size_t(lines);
        for (int y = filled; y < lines; ++y)
            std::memcpy(lumaRows[std::size_t(y)], lumaRows[std::size_t(filled - 1)], lumaWidth);
        filled = lines;
    }
};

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
    bool greyRows = false;
    bool rawPlanes = false; // grey rows straight into the planes
    QSize size;
    int taken = 0; // rows handed in
    std::vector<JSAMPROW> rows;
    GreyPlanes planes;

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
           const EncodeOptions& options, bool rawPlanes) {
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
    cinfo.raw_data_in = rawPlanes ? TRUE : FALSE;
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

bool writePlanes(jpeg_compress_struct& cinfo, ErrorManager& errors, GreyPlanes& planes) {
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_write_raw_data(&cinfo, planes.planes, JDIMENSION(planes.lines));
    planes.filled = 0;
    return true;
}

// A grey band as the Format_RGB32 rows it stands for.
QImage colourOf(const QImage& grey) {
    QImage band(grey.size(), QImage::Format_RGB32);
    if (band.isNull())
        return band;
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* from = grey.constScanLine(y);
        auto* to = reinterpret_cast<QRgb*>(band.scanLine(y));
        for (int x = 0; x < grey.width(); ++x)
            to[x] = qRgb(from[x], from[x], from[x]);
    }
    return band;
}

bool finishCompress(jpeg_compress_struct& cinfo, ErrorManager& errors) {
    if (setjmp(errors.jump) != 0)
        return false;
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

BandEncoder::BandEncoder(QSize size, const EncodeOptions& options, bool greyRows)
    : m(std::make_unique<State>()) {
    m->grey = options.grey;
    m->greyRows = greyRows;
    // A grey file of a grey picture takes the library's own conversion, as encode's does.
    m->rawPlanes = greyRows && !options.grey;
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
               options, m->rawPlanes))
        m->failInLibrary();
    else if (m->rawPlanes)
        m->planes.setUp(m->cinfo);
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
    if (band.width() != m->size.width() || m->taken + band.height() > m->size.height() ||
        (m->greyRows && band.format() != QImage::Format_Grayscale8)) {
        m->fail(tr("The JPEG encoder was handed rows that do not fit the picture."));
        return false;
    }
    m->taken += band.height();
    if (m->rawPlanes) {
        for (int y = 0; y < band.height() && !m->failed; ++y) {
            if (m->planes.add(band.constScanLine(y)) &&
                !writePlanes(m->cinfo, m->errors, m->planes))
                m->failInLibrary();
        }
        return !m->failed;
    }
    const QImage rows = encoderInput(m->greyRows ? colourOf(band) : band, m->grey);
    if (rows.isNull()) {
        m->fail(tr("There is not enough memory to encode the picture."));
        return false;
    }
    m->rows.resize(std::size_t(rows.height()));
    for (int y = 0; y < rows.height(); ++y)
        m->rows[std::size_t(y)] = const_cast<JSAMPROW>(rows.constScanLine(y));
    if (!writeRows(m->cinfo, m->errors, m->rows.data(), rows.height()))
        m->failInLibrary();
    return !m->failed;
}

QByteArray BandEncoder::finish(QString* error) {
    if (!m->failed && m->taken < m->size.height())
        m->fail(tr("The JPEG encoder was handed fewer rows than the picture has."));
    if (!m->failed && m->rawPlanes && m->planes.filled > 0) {
        m->planes.padBottom();
        if (!writePlanes(m->cinfo, m->errors, m->planes))
            m->failInLibrary();
    }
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
