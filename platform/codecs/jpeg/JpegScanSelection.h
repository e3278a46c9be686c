#pragma once
// The scans of a progressive JPEG that a reduced decode actually reads.
//
// At the smallest DCT scale a component whose scaled block is one pixel is made from each block's
// DC coefficient alone; the scans that carry its AC coefficients are decoded only to be thrown
// away, and for a camera photo they are most of the file. The stream given here is the file with
// those scans left out, every other segment kept in its place, so the decoder reads the same DC
// values (and the same coefficients of the components that need more) and gives the same pixels.
//
// Only a file whose whole progression can be checked here is shortened: a complete progressive
// Huffman file, every scan in an order the decoder accepts without a word, every coefficient of
// every component fully refined by the end, an end-of-image marker, and no more scans than the
// decoder's limit. Anything else gives an empty stream and the caller decodes the file itself, so
// a damaged or odd file behaves as it always did. The caller must turn the decoder's block
// smoothing off: it guesses missing AC coefficients, and here they are missing on purpose.
#include <QByteArray>
#include <functional>
#include <optional>
#include <vector>

namespace jpegscanselection {

struct Scan {
    qsizetype from = 0;          // the start-of-scan marker
    qsizetype to = 0;            // past the scan's entropy-coded data
    std::vector<int> components; // in the order of the frame header
    int firstCoefficient = 0;    // 0: a DC scan; an AC scan holds one component
};

struct ScanList {
    int components = 0;
    std::vector<Scan> scans;
    qsizetype end = 0; // past the end-of-image marker
};

// The scans of a progressive file this can vouch for (see above); nullopt for any other.
std::optional<ScanList> checkedScans(const QByteArray& jpeg, int maxScans);

// The file up to its end-of-image marker with only the scans `keep` accepts, every other segment
// kept in its place.
QByteArray withScans(const QByteArray& jpeg, const ScanList& list,
                     const std::function<bool(const Scan&)>& keep);

// `readsAc` holds, in the order of the frame header's components, whether the decode reads the
// component's AC coefficients. Empty when no scan can be left out or the file is not one this
// can vouch for (see above).
QByteArray withoutUnreadScans(const QByteArray& jpeg, const std::vector<bool>& readsAc,
                              int maxScans);

} // namespace jpegscanselection
