/*
 * Runs the colour dialog and remembers, for the rest of the run, the last colour picked and the
 * custom colour slots.
 */
#include "modCommonDialogAPI.h"

#include "DialogService.h"

namespace modCommonDialogAPI {
namespace {

struct ColorState {
    QColor current{0, 0, 0};
    shell::CustomColors custom;
    // Every custom slot starts as the same near-white colour.
    ColorState() { custom.fill(QColor(254, 254, 254)); }
};

ColorState& state() {
    static ColorState colors;
    return colors;
}

} // namespace

ColorChoice ShowColor(QWidget* ownerWindow, bool centerOnOwner) {
    ColorState& colors = state();
    shell::ColorRequest request;
    // Qt centres a dialog on its parent; without one it opens centred on the screen.
    request.owner = centerOnOwner ? ownerWindow : nullptr;
    request.initial = colors.current;
    request.customColors = colors.custom;
    const shell::ColorAnswer answer = shell::dialogs().chooseColor(request);
    // The custom colours are kept even when the dialog is cancelled; the current colour changes
    // only on an accepted, valid answer.
    colors.custom = answer.customColors;
    ColorChoice choice;
    if (!answer.accepted || !answer.color.isValid())
        return choice;
    colors.current = answer.color;
    choice.Color = modConvert::fncToOleColor(answer.color);
    choice.Canceled = false;
    return choice;
}

void subResetColorState() {
    state() = ColorState();
}

} // namespace modCommonDialogAPI
