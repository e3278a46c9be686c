#pragma once
// The template program a package starts with: the launcher, followed by a bundle holding the
// libraries the players need and one player (the layout is in launcher/BundleFormat.h). The
// package's images, index and trailer follow the template as before.
#include <QByteArray>
#include <QString>
#include <optional>

namespace package {

// The bundle header and both members behind the launcher's bytes.
QByteArray fncAssembleTemplate(const QByteArray& launcher, const QByteArray& libraries,
                               const QByteArray& player);

// The template for one player from the main program's resources (":/PLUGINS/", names
// SLIDESHOW, GREETING, SCREENSAVER); nullopt when the pieces are not part of this program.
std::optional<QByteArray> fncTemplateProgram(const QString& player);

} // namespace package
