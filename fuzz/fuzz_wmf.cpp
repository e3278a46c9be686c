// A Windows metafile as the decoder helper plays it; what crashes here crashes the helper only.
#include "FuzzInput.h"
#include "WindowsMetafile.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QSize natural;
    wmf::renderInProcess(fuzzinput::asFile(fuzzinput::bytes(data, size), QStringLiteral("m.wmf")),
                         QSize(64, 48), &natural);
    return 0;
}
