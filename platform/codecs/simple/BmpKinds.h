#pragma once
// What a BMP file that no reader here takes holds, in words for the user: the general decoder's
// own words for such a file ("Invalid file format") name no cause.
#include <QByteArray>
#include <QString>

namespace bmpkinds {

// Why the BMP cannot be read, in words that follow "The image cannot be read: "; empty when its
// header describes nothing the readers here leave out.
QString unreadKind(const QByteArray& bytes);

} // namespace bmpkinds
