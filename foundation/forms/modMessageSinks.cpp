/*
 * Installs both outlets in turn: the error report window first, then a sink that turns each
 * foundation message into a message box with an OK button, the message's own title and the
 * matching icon.
 */
#include "modMessageSinks.h"

#include "DialogService.h"
#include "frmErrorReport.h"
#include "modUserMessage.h"

namespace {

// Maps the foundation's icon kinds one to one onto the dialog service's kinds; None, and any value
// outside the enum, falls through to no icon.
shell::MsgIcon iconOf(modUserMessage::MessageIcon icon) {
    using modUserMessage::MessageIcon;
    switch (icon) {
    case MessageIcon::Critical:
        return shell::MsgIcon::Critical;
    case MessageIcon::Question:
        return shell::MsgIcon::Question;
    case MessageIcon::Exclamation:
        return shell::MsgIcon::Exclamation;
    case MessageIcon::Information:
        return shell::MsgIcon::Information;
    case MessageIcon::None:
        break;
    }
    return shell::MsgIcon::None;
}

} // namespace

void subInstallMessageSinks() {
    subInstallErrorReportWindow();
    modUserMessage::subSetMessageSink([](const modUserMessage::UserMessage& message) {
        shell::fncMsgBox(message.text, shell::MsgButtons::OK, iconOf(message.icon), message.title);
    });
}
