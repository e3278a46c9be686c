#pragma once
// Files of every kind the table of readers knows, made here, one set a row: a small file that
// holds its picture, and a hostile one that claims a picture of 20000 x 20000 (or, for a kind of
// one fixed size, that size) in next to no bytes.
#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <optional>

namespace rowfiles {

struct RowFiles {
    QString name;       // the file's name, its extension the kind's own
    QByteArray valid;   // a picture of a few dozen pixels a side
    QByteArray hostile; // its header's claim and a few bytes more
};

// The files of the row named `row` (FormatRow::name); nullopt for a row nobody made files for.
// `folder` is a scratch folder for files another program makes.
std::optional<RowFiles> filesOf(QLatin1StringView row, const QString& folder);

} // namespace rowfiles
