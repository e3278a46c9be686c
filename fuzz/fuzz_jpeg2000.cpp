// A JPEG 2000 file (jp2 or a bare codestream) as the decoder helper reads it: our conversion of
// its components, of any precision and subsampling, to a picture.
#include "FuzzInput.h"
#include "modJPEG2000.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    modJPEG2000::fncLoadJPEG2000InProcess(
        fuzzinput::asFile(fuzzinput::bytes(data, size), QStringLiteral("p.j2k")),
        QStringLiteral("j2k"));
    return 0;
}
