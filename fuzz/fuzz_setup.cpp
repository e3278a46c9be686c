// The settings file: its packed record read over the defaults. What was read must write and read
// back as the same record.
#include "FuzzInput.h"
#include "modINI.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzinput::startApplication(argc, argv);
    fuzzinput::silenceReports();
    fuzzinput::writeSeed(modINI::fncEncodeSetup(modINI::fncDefaultSetup(SetupDefaultsContext{})));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SetupRecord defaults = modINI::fncDefaultSetup(SetupDefaultsContext{});
    int damaged = 0;
    const SetupRecord read =
        modINI::fncDecodeSetup(fuzzinput::bytes(data, size), defaults, &damaged);
    const QByteArray written = modINI::fncEncodeSetup(read);
    const SetupRecord again = modINI::fncDecodeSetup(written, defaults);
    if (modINI::fncEncodeSetup(again) != written)
        __builtin_trap();
    return 0;
}
