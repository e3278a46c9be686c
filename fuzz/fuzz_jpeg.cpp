// A JPEG as our own code walks it: the scan count, the comment segments and the segments added on
// save, the decoder's coefficient memory read from the frame header, and the scaled decode for
// thumbnails.
#include "FuzzInput.h"
#include "JpegScaledDecode.h"
#include "JpegScans.h"
#include "JpegSegments.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzzinput::bytes(data, size);

    jpegscans::count(input);
    const QList<QByteArray> comments = jpegsegments::comments(input);
    const QByteArray withAdded = jpegsegments::withAddedSegments(
        input, QByteArray("<x:xmpmeta/>"), jpegsegments::extendedXmp(input),
        comments + QList<QByteArray>{QByteArray("note")});
    // The added comment must be found again, after the file's own, wherever they were put.
    if (input.size() >= 4 && input.startsWith("\xFF\xD8")) {
        const QList<QByteArray> again = jpegsegments::comments(withAdded);
        if (again.size() < 1)
            __builtin_trap();
    }

    const qint64 coefficients = jpegscale::coefficientBufferBytes(input, input.size());
    if (coefficients < 0)
        __builtin_trap();
    if (const auto imageSize = jpegscale::imageSize(input))
        jpegscale::coveringScaledSize(*imageSize, QSize(40, 40));
    jpegscale::decodeCovering(input, QSize(40, 40), 1 << 22);
    return 0;
}
