#pragma once
// Every program of ours, the benchmarks among them, ignores the signal a write past a file-size
// limit raises (SIGXFSZ): such a write then fails with EFBIG ("File too large") and is reported
// like a full disk, where the signal's default would end the program on the spot.
namespace filesizesignal {

// Called first thing in main(), before any thread starts.
void subIgnore();

} // namespace filesizesignal
