// The first bytes of any image file as our own code reads them before a decoder does: the folder
// view's header probe (GIF, BMP, JPEG, TIFF, PNG), the size claim weighed against the file's size,
// and the PSD and BMP headers rewritten for the decoder library.
#include "FreeImageCodec.h"
#include "FuzzInput.h"
#include "ImageClaim.h"
#include "clsImageHeaderInfo.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray input = fuzzinput::bytes(data, size);
    const QString path = fuzzinput::asFile(input);

    clsImageHeaderInfo probe;
    probe.ReadGIF_BMP_Header(path);
    probe.ReadJPEG_TIFF_PNG_Header(path);

    imageclaim::refusal(input);
    QBuffer device;
    device.setData(input);
    device.open(QIODevice::ReadOnly);
    device.seek(qMin<qint64>(qint64(size), 1));
    const qint64 before = device.pos();
    imageclaim::refusal(device, input.size());
    imageclaim::claimedSize(device, input.size());
    if (device.pos() != before)
        __builtin_trap(); // the check must leave the device where it found it

    // What the decoder is handed must itself pass the checks, or hold together as a file.
    const QByteArray psd = freeimagecodec::psdForReader(input);
    if (!psd.isEmpty() && psd.size() > input.size())
        __builtin_trap();
    const QByteArray bmp = freeimagecodec::bmpForReader(input);
    if (!bmp.isEmpty() && (bmp.size() < 54 || !bmp.startsWith("BM")))
        __builtin_trap();
    return 0;
}
