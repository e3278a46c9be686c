#pragma once
// A Photoshop file's colour profile, an image resource of its own, which the metadata library
// reads but does not write.
#include <QByteArray>

namespace psdcolourprofile {

// The PSD with the profile added as its ICC resource, when it has none yet. Data that is no PSD,
// or whose resource section is damaged, comes back unchanged.
QByteArray withProfile(const QByteArray& psd, const QByteArray& profile);

} // namespace psdcolourprofile
