// The small readers of our own, as the decoder helper runs them on a file's bytes: GIF, TGA, PCX
// and DCX, Netpbm, run-length BMP; the first byte picks the one, so each sees every input. Each
// must refuse what it cannot read without reading past the bytes or taking more memory than the
// bytes can hold.
#include "BmpRunLength.h"
#include "FuzzInput.h"
#include "ImageClaim.h"
#include "SimpleReaders.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const QByteArray input = fuzzinput::bytes(data + 1, size - 1);
    std::optional<DecodedImage> read;
    switch (data[0] % 6) {
    case 0:
        read = simplereaders::decodeGif(input);
        break;
    case 1:
        read = simplereaders::decodeTga(input);
        break;
    case 2:
        read = simplereaders::decodePcx(input);
        break;
    case 3:
        read = simplereaders::decodeDcx(input);
        break;
    case 4:
        read = simplereaders::decodeNetpbm(input);
        break;
    default:
        read = bmprunlength::decode(input);
        break;
    }
    // A picture is only ever read from bytes that can hold it.
    if (read && read->ok() && qint64(read->image.width()) * read->image.height() > 1 << 26)
        __builtin_trap();
    imageclaim::refusal(input, data[0] % 2 ? u"tga" : u"pcx");
    return 0;
}
