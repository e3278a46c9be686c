#pragma once
// The web commands' common check: a page of the maker's site opens only when an address is set
// up (Links/WebAddress); without one the user is told how to set one instead of a browser
// showing an error.
#include <QString>

class QWidget;

namespace shell {

// The text that says no address is set up and where to set one.
QString fncNoWebAddressMessage();
// True when a web address is set up; otherwise tells the user so and returns false.
bool fncWebAddressSetUp(QWidget* owner = nullptr);
// Opens fncWebAddress() + page when an address is set up; tells the user what went wrong
// otherwise. Returns whether a browser took the page.
bool subOpenWebPage(const QString& page = {}, QWidget* owner = nullptr);

} // namespace shell
