#include "RoadPictures.h"

#include "BatchSource.h"
#include "ImageBox.h"
#include "PreviewLoader.h"
#include "modKindrel.h"

#include <array>

namespace roadpictures {

namespace {

Reading thumbnail(const QString& path) {
    int width = 0, height = 0;
    Reading reading;
    reading.picture = modKindrel::LoadPic(path, LoadMode::FullSize, -1, -1, 0xFFFFFF, width, height,
                                          &reading.why);
    return reading;
}

Reading preview(const QString& path) {
    const PreviewLoader::Prepared prepared = PreviewLoader::fncPrepare(path, QSize());
    return {prepared.direct ? prepared.file.image : prepared.picture,
            PreviewLoader::fncUnreadableReason(path, prepared)};
}

Reading imageBox(const QString& path) {
    ImageBox box;
    box.LoadFile(path);
    return {box.image(), box.LastError().description};
}

Reading batch(const QString& path) {
    ImageBox box;
    LoadedSource loaded = BatchSourcePipeline::read(path, FirstRowFold());
    QString problem;
    fncLoadBatchImage(loaded, path, box, true, &problem, nullptr);
    return {box.image(), problem};
}

const std::array<Road, 4> kRoads{{
    {"thumbnail", thumbnail},
    {"preview", preview},
    {"image box", imageBox},
    {"batch", batch},
}};

} // namespace

std::span<const Road> everyRoad() {
    return kRoads;
}

} // namespace roadpictures
