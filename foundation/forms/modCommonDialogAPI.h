#pragma once
// The colour dialog shared by every window. It opens on the colour chosen last in any call (black
// at first) with the 16 custom colours as the user left them (each RGB(254, 254, 254) at first).
#include "modConvert.h"

class QWidget;

namespace modCommonDialogAPI {

struct ColorChoice {
    modConvert::OleColor Color = 0; // 0x00BBGGRR; 0 when cancelled
    bool Canceled = true;
};

// centerOnOwner: the dialog opens centred on ownerWindow, else on the screen.
ColorChoice ShowColor(QWidget* ownerWindow, bool centerOnOwner);

// Back to the state of a fresh start (tests).
void subResetColorState();

} // namespace modCommonDialogAPI
