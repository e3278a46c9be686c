#pragma once
// Where a Photoshop file keeps its image resources: the section after the header and the colour
// mode data, a run of "8BIM" blocks.
#include <QByteArray>
#include <optional>

namespace psdresources {

struct Section {
    qsizetype lengthAt; // the section's length field
    qsizetype begin;    // its first block
    qsizetype end;      // just past its last block
};

// The resource section of the PSD; none for data that is no PSD or whose section runs past its
// end.
std::optional<Section> section(const QByteArray& psd);

// The blocks of the resource section, as they are stored; empty when there is none.
QByteArray blocks(const QByteArray& psd);

} // namespace psdresources
