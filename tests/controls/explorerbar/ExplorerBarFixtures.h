#pragma once
// Shared helpers of the explorer bar tests: a recorder for the bar's message boxes.
#include "ExplorerBarMessages.h"
#include "ExplorerBarModel.h"

#include <QStringList>
#include <ostream>

namespace explorerbar {
// Readable rectangles in failure messages.
inline void PrintTo(const ebRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
} // namespace explorerbar

namespace explorerbar::testing {

// Records every box the bar shows while it lives, instead of showing it.
class BoxRecorder {
  public:
    BoxRecorder() {
        m_previous =
            subSetMessageBox([this](BoxIcon icon, const QString& title, const QString& text) {
                texts << text;
                titles << title;
                icons.push_back(icon);
            });
    }
    ~BoxRecorder() { subSetMessageBox(m_previous); }
    BoxRecorder(const BoxRecorder&) = delete;
    BoxRecorder& operator=(const BoxRecorder&) = delete;

    // The message of the last error box, without its fixed first line.
    QString lastMessage() const {
        return texts.isEmpty() ? QString() : texts.last().section(QStringLiteral("\r\n"), 1);
    }
    void clear() {
        texts.clear();
        titles.clear();
        icons.clear();
    }

    QStringList texts;
    QStringList titles;
    std::vector<BoxIcon> icons;

  private:
    MessageBoxFn m_previous;
};

} // namespace explorerbar::testing
