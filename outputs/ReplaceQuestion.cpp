#include "ReplaceQuestion.h"

#include "DialogService.h"

namespace replacequestion {

bool fncMayReplace(const QString& kind, const QString& existing, const QString& question,
                   QWidget* owner) {
    const QString text =
        QStringLiteral("This %1 ('%2') Already Exists!\r\n%3").arg(kind, existing, question);
    return shell::fncMsgBox(text, shell::MsgButtons::YesNo, shell::MsgIcon::Question, {}, owner) ==
           shell::MsgAnswer::Yes;
}

} // namespace replacequestion
