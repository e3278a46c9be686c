#pragma once
// The descriptions of the main window's panes, shown as their tooltips when tooltips are on.
#include <QString>

namespace modMain {

extern QString gHintFolderTree;
extern QString gHintFolderView;
extern QString gHintPreview;
extern QString gHintBasket;
extern QString gHintExif;
extern QString gHintIptc;

// Sets the six descriptions; the main window calls it each time before applying tooltips.
void subInitPaneHints();

} // namespace modMain
