#pragma once
// zlib data of a file inflated up to a bound: what a compressed chunk claims to hold is known only
// by inflating it, and a few megabytes of zeros inflate to gigabytes. The inflate stops as soon as
// the output passes the bound, so a hostile chunk costs the bound, never what it claims.
#include <QByteArray>

namespace cappedinflate {

// The whole inflated stream; empty when the data is no complete zlib stream or inflates to more
// than `cap` bytes. `produced`, when given, is set to how many bytes the inflate made, whether it
// ended well or not (a little past the cap when it stopped there).
QByteArray inflated(const QByteArray& compressed, qsizetype cap, qsizetype* produced = nullptr);

} // namespace cappedinflate
