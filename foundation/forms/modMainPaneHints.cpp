/*
 * Defines the six pane descriptions as program-wide strings. They stay empty until
 * subInitPaneHints assigns them, and a repeated call only assigns the same texts again, so the
 * tooltips read the same words however often it runs.
 */
#include "modMainPaneHints.h"

namespace modMain {

QString gHintFolderTree;
QString gHintFolderView;
QString gHintPreview;
QString gHintBasket;
QString gHintExif;
QString gHintIptc;

void subInitPaneHints() {
    gHintFolderTree =
        QStringLiteral("Browse for a particular folder where image files are placed.");
    gHintFolderView = QStringLiteral("List all supported image formats from the selected folder.");
    gHintPreview = QStringLiteral("Container for the preview file.");
    gHintBasket = QStringLiteral("List all added files or pages in the basket");
    gHintExif = QStringLiteral("List all available EXIF attributes from JPEG/TIFF files.");
    gHintIptc = QStringLiteral("List all available IPTC attributes from JPEG/TIFF/PSD files.");
}

} // namespace modMain
