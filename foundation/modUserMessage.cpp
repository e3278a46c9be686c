#include "modUserMessage.h"

#include "modGlobalErrorHandling.h"

#include <cstdio>
#include <utility>

namespace modUserMessage {
namespace {
MessageSink gSink;
}

void subShowMessage(const QString& text, MessageIcon icon, const QString& title) {
    UserMessage message{text, title.isEmpty() ? modGlobalErrorHandling::gAppName : title, icon};
    if (gSink) {
        gSink(message);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(message.title), qPrintable(message.text));
}

MessageSink subSetMessageSink(MessageSink sink) {
    return std::exchange(gSink, std::move(sink));
}

} // namespace modUserMessage
