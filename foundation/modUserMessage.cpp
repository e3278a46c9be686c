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

void subTellMixedCharsets(const QString& fileName) {
    subShowMessage(QStringLiteral("Some lines of %1 are in UTF-8 and others are not: those others "
                                  "were read in the Windows Western European character set (code "
                                  "page 1252). Check the accented letters of their names and "
                                  "texts.")
                       .arg(fileName),
                   MessageIcon::Information);
}

void subTellUndefinedBytes(const QString& fileName) {
    subShowMessage(QStringLiteral("Some texts of %1 hold bytes that stand for no character in "
                                  "UTF-8 or in the Windows Western European character set (code "
                                  "page 1252). They are shown as \u00AB\uFFFD\u00BB: check those "
                                  "texts.")
                       .arg(fileName),
                   MessageIcon::Information);
}

MessageSink subSetMessageSink(MessageSink sink) {
    return std::exchange(gSink, std::move(sink));
}

} // namespace modUserMessage
