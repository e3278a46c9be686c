#pragma once
// Messages the foundation logic shows the user ("Configuration data file is corrupted", "Error
// creating directory").
//
// The logic in this folder includes no widget header, so it hands each message to a replaceable
// sink: the program installs one that shows a modal message box, tests install a recorder. With
// no sink installed the message goes to standard error and the caller goes on at once.
#include <QString>
#include <functional>

namespace modUserMessage {

// The same numbers as the message-box icons of the dialog service.
enum class MessageIcon {
    None = 0,
    Critical = 16,
    Question = 32,
    Exclamation = 48,
    Information = 64
};

struct UserMessage {
    QString text;
    QString title; // gAppName unless the caller names another caption
    MessageIcon icon = MessageIcon::None;
};

// Shows one message with an OK button and returns once the user has closed it.
void subShowMessage(const QString& text, MessageIcon icon, const QString& title = QString());

// Tells, once as a list file or template is opened, that some of its lines are UTF-8 and others
// not (read in Windows-1252), so the user checks the letters of those.
void subTellMixedCharsets(const QString& fileName);
// Tells, once as a list file is opened, that texts of it hold bytes that stand for no character
// (neither UTF-8 nor Windows-1252 defines them), which are shown as U+FFFD.
void subTellUndefinedBytes(const QString& fileName);

// Replaces the sink (nullptr restores standard error); returns the previous one.
using MessageSink = std::function<void(const UserMessage&)>;
MessageSink subSetMessageSink(MessageSink sink);

} // namespace modUserMessage
