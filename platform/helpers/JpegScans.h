#pragma once
// A progressive JPEG of a few hundred kilobytes can hold tens of thousands of scans, each of which
// makes a decoder pass over the whole image again: minutes of work for nothing. The scans are
// counted before decoding, which costs one pass over the bytes, and a file over the limit (the
// one libjpeg-turbo applies when asked) is refused on every road: the program's and the plug-in
// runtimes', whose image reader has no limit of its own.
#include <QByteArray>

namespace jpegscans {

inline constexpr int kScanLimit = 500;

// The number of scans (SOS markers) in the JPEG data; 0 for data that is no JPEG.
int count(const QByteArray& jpeg);

// True when the data is a JPEG with more scans than the limit.
bool overLimit(const QByteArray& bytes);

} // namespace jpegscans
