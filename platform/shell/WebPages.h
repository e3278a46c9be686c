#pragma once
// The web commands' common check: a page of the maker's site opens only when an address is set
// up (Links/WebAddress); without one the user is told how to set one instead of a browser
// showing an error.
#include <QString>

class QWidget;

namespace shell {

// Whom the missing address is told to: the program's user, who can set one up, or the recipient
// of a package, who has no program to set it in.
enum class NoAddressReader { ProgramUser, PackageRecipient };

// The text that says no address is set up and, for the program's user, where to set one.
QString fncNoWebAddressMessage(NoAddressReader reader = NoAddressReader::ProgramUser);
// True when a web address is set up; otherwise tells the reader so and returns false.
bool fncWebAddressSetUp(QWidget* owner = nullptr,
                        NoAddressReader reader = NoAddressReader::ProgramUser);
// Opens fncWebAddress() + page when an address is set up; tells the reader what went wrong
// otherwise. Returns false when it is known at once that no browser took the page.
bool subOpenWebPage(const QString& page = {}, QWidget* owner = nullptr,
                    NoAddressReader reader = NoAddressReader::ProgramUser);
// Opens a web address in the browser and watches the desktop's opener: when no browser shows it,
// at once or once the opener has ended, the user is told with the reason (unless `owner` is gone
// by then). Returns false when it is known at once.
bool subOpenWebAddress(const QString& address, QWidget* owner = nullptr);

} // namespace shell
