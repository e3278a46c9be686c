// Places the compiled resource file of the three built template programs into this object and
// registers it at start-up. The programs are megabytes, so the assembler copies the file in
// instead of the compiler reading it as a C array.
#include <QResource>

asm(".section .rodata\n"
    ".balign 16\n"
    ".type quillomarPluginResources, @object\n"
    "quillomarPluginResources:\n"
    ".incbin \"" QUILLOMAR_PLUGIN_RCC "\"\n"
    ".byte 0\n"
    ".previous\n");

extern "C" const unsigned char quillomarPluginResources[];

namespace {
const bool registered = QResource::registerResource(quillomarPluginResources);
} // namespace
