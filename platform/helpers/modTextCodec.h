#pragma once
// Text bytes written by other programs.
#include <QByteArrayView>
#include <QString>

namespace modTextCodec {

// UTF-8 when the bytes decode as such, else Latin-1: a single-byte code page, whose accented
// letters would otherwise become replacement characters.
QString fncDecodeText(QByteArrayView bytes);

} // namespace modTextCodec
