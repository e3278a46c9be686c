#pragma once
// SANE's "test" backend as the only scanner of a test process: a configuration folder of the
// test's own (dll.conf naming "test", test.conf with one device) set as SANE_CONFIG_DIR before
// SANE starts. The device scans a colour pattern at 50 dpi, 157 x 196 pixels; its "Automatic
// Document Feeder" source holds ten sheets per opening, less the scans of that opening so far.
#include <QString>

namespace testsupport {

// Sets the test device up for this process (once); `withDevice` false gives a SANE without any
// backend. Call before anything starts SANE.
void subUseSaneTestDevice(bool withDevice = true);

constexpr const char* kSaneTestDevice = "test:0";
constexpr const char* kFeederSource = "Automatic Document Feeder";
constexpr int kFeederSheets = 10;

} // namespace testsupport
