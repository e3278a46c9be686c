#pragma once
// The one question every output builder asks before it replaces something of the user's that is
// already on the disk: a Yes/No box naming what is there. Only Yes lets the builder go on.
#include <QString>

class QWidget;

namespace replacequestion {

// `kind` names what is there ("File", "Web Album"), `existing` its path, and `question` what the
// builder would do ("Would You Like To Replace It?").
bool fncMayReplace(const QString& kind, const QString& existing, const QString& question,
                   QWidget* owner);

} // namespace replacequestion
