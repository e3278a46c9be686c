#pragma once
// The template program a package starts with: the launcher, followed by a bundle holding the
// libraries the players need and one player (the layout is in launcher/BundleFormat.h). The
// package's images, index and trailer follow the template as before.
#include <QByteArray>
#include <QString>
#include <array>
#include <optional>

namespace package {

// A template as it is laid out: the launcher, the bundle header, the libraries and the player.
using TemplatePieces = std::array<QByteArray, 4>;

// The pieces one after the other: the template program.
QByteArray fncJoinedTemplate(const TemplatePieces& pieces);

// The bundle header and both members behind the launcher's bytes.
QByteArray fncAssembleTemplate(const QByteArray& launcher, const QByteArray& libraries,
                               const QByteArray& player);

// The template for one player from the main program's resources (":/PLUGINS/", names
// SLIDESHOW, GREETING, SCREENSAVER); nullopt when the pieces are not part of this program.
std::optional<QByteArray> fncTemplateProgram(const QString& player);
// The same as its pieces, the large ones read where the resources hold them: a template written
// to a file this way is never copied whole into memory.
std::optional<TemplatePieces> fncTemplatePieces(const QString& player);

} // namespace package
