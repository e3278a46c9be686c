// One clicked photo through the preview loader, timed: the first picture that fills the pane (a
// reduced-scale decode where the format offers one) or the whole picture, each up to the moment
// the preview's image box holds it. Run once per measurement, so that runs of other tools can be
// interleaved with ours.
//   previewbench --road first|whole [--pane WxH] PHOTO
// The pane is in screen pixels (340 x 475 by default). Prints the seconds the road took and the
// size of the picture it gave.
#include "ImageBox.h"
#include "PreviewLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString road = QStringLiteral("first");
    QSize pane(340, 475);
    QString photo;
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--road") && i + 1 < args.size()) {
            road = args[++i];
        } else if (args[i] == QLatin1String("--pane") && i + 1 < args.size()) {
            const QStringList sides = args[++i].split(QLatin1Char('x'));
            if (sides.size() == 2)
                pane = QSize(sides[0].toInt(), sides[1].toInt());
        } else {
            photo = args[i];
        }
    }
    if (photo.isEmpty() || (road != QLatin1String("first") && road != QLatin1String("whole")) ||
        pane.isEmpty()) {
        std::fprintf(stderr, "usage: previewbench --road first|whole [--pane WxH] PHOTO\n");
        return 2;
    }
    ImageBox box;
    PreviewLoader loader;
    QElapsedTimer timer;
    timer.start();
    PreviewLoader::Prepared prepared =
        PreviewLoader::fncPrepare(photo, road == QLatin1String("first") ? pane : QSize());
    const bool reduced = prepared.reduced();
    if (!loader.fncShowPrepared(std::move(prepared), box, false, {})) {
        std::fprintf(stderr, "%s cannot be shown\n", qPrintable(photo));
        return 1;
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    std::printf("%.4f %dx%d %s\n", seconds, box.ImageWidth(), box.ImageHeight(),
                reduced ? "reduced" : "whole");
    return 0;
}
