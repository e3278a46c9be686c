// A JPEG 2000 file (jp2 or a bare codestream) as the decoder helper reads it: our conversion of
// its components, of any precision and subsampling, to a picture, whole and at the reduced
// resolution a preview pane takes.
#include "FuzzInput.h"
#include "modJPEG2000.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString file = fuzzinput::asFile(fuzzinput::bytes(data, size), QStringLiteral("p.j2k"));
    modJPEG2000::fncLoadJPEG2000InProcess(file, QStringLiteral("j2k"));
    modJPEG2000::fncLoadJPEG2000ReducedInProcess(file, QStringLiteral("j2k"), QSize(64, 48));
    return 0;
}
