#pragma once
// Shared helpers of the explorer bar tests.
#include "ExplorerBarModel.h"
#include "ScriptedDialogService.h"
#include "isExplorerBar.h"

#include <QColor>
#include <QStringList>
#include <ostream>

// Readable colours in failure messages.
inline void PrintTo(const QColor& colour, std::ostream* os) {
    *os << colour.name(QColor::HexArgb).toStdString();
}

namespace explorerbar {
// Readable rectangles in failure messages.
inline void PrintTo(const ebRect& r, std::ostream* os) {
    *os << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
} // namespace explorerbar

namespace explorerbar::testing {

// The groups most drawing tests look at: the special group "Tasks Chart" with one item and the
// group "G" with one item.
inline void subAddSampleGroups(isExplorerBar& bar) {
    bar.AddSpecialGroup(QStringLiteral("Tasks Chart"));
    bar.AddItem(QStringLiteral("Special Group"), QStringLiteral("Resize"),
                QStringLiteral("Resize"));
    bar.AddGroup(QStringLiteral("G"), QStringLiteral("Group"));
    bar.AddItem(QStringLiteral("G"), QStringLiteral("one"), QStringLiteral("Item one"));
}

// Answers every box the bar shows while it lives, and keeps them.
class BoxRecorder {
  public:
    // The message of the last box, without the error box's fixed first line.
    QString lastMessage() const {
        return m_service.messages.isEmpty()
                   ? QString()
                   : m_service.messages.last().text.section(QStringLiteral("\r\n"), 1);
    }
    qsizetype count() const { return m_service.messages.size(); }
    const shell::MessageRequest& last() const { return m_service.messages.last(); }
    void clear() { m_service.messages.clear(); }

  private:
    shell::ScriptedDialogService m_service;
};

} // namespace explorerbar::testing
