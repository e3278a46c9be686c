#pragma once
// The program's version information: numbers from the CMake project version, texts from CMake
// cache variables (see CMakeLists.txt of this folder), compiled in.
#include <QString>

namespace shell {

struct VersionInfo {
    QString title;    // program title
    QString comments; // joined to the title in the caption of message boxes
    QString fileDescription;
    QString companyName;
    QString legalCopyright;
    QString legalTrademarks;
    QString fullVersion; // all four numbers, "1.2.0.200"
    int major = 0;
    int minor = 0;
    int build = 0; // the fourth number
};

const VersionInfo& fncVersionInfo();

// "Version " texts and reports show major.minor.build: 1.2.0.200 shows as "1.2.200".
QString fncVersionText();
// The same for any four-number version text; other texts come back unchanged.
QString fncShortVersion(const QString& fullVersion);

// The maker's web page: the setting Links/WebAddress of the program's store when set, else the
// compiled-in address (empty unless the build sets one).
QString fncWebAddress();

} // namespace shell
