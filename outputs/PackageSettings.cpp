#include "PackageSettings.h"

#include "modGenericFunctions.h"

#include <algorithm>

namespace packagesettings {

namespace {
setup::Byte shownTaskChoice(setup::Byte stored) {
    return stored == 0 ? 0 : 1;
}
} // namespace

setup::PackageBuildSettings fncShownSettings(setup::PackageBuildSettings stored) {
    stored.Quality = std::clamp<setup::Integer>(stored.Quality, kQualityMinimum, kQualityMaximum);
    stored.ProcessTasks = shownTaskChoice(stored.ProcessTasks);
    return stored;
}

setup::SlideShowSettings fncShownSettings(setup::SlideShowSettings stored) {
    stored.Quality = std::clamp<setup::Integer>(stored.Quality, kQualityMinimum, kQualityMaximum);
    stored.Interval =
        std::clamp<setup::Integer>(stored.Interval, kIntervalMinimum, kIntervalMaximum);
    stored.ProcessTasks = shownTaskChoice(stored.ProcessTasks);
    return stored;
}

int fncIntervalFromText(const QString& text) {
    modGenericFunctions::TextFieldState field;
    field.text = text;
    modGenericFunctions::subClampValue(field, kIntervalMinimum, kIntervalMaximum);
    return field.text.toInt();
}

QString fncPackageFileName(const QString& path, const QString& extension) {
    if (path.right(4).toLower() == extension.toLower())
        return path;
    return path + extension;
}

} // namespace packagesettings
