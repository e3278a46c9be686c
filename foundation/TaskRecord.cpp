/*
 * Looks up task kinds in the kinds table, turns a task-list row into a checked TaskRecord and
 * back, and tests parameter text against its type. fncTaskRecordFromFields checks the kind, then
 * the key, then each parameter through fncParamTextFits. fncTaskRecordFields lays a record out in
 * the same order it reads: functionID, task key, p1..p17.
 */
#include "TaskRecord.h"

#include "modConvert.h"

#include <cmath>

const TaskKind* fncFindTaskKind(qint32 kind) {
    // A linear scan by type, so it does not depend on where an entry sits in the table; an unknown
    // number gives nullptr.
    for (const TaskKind& entry : kTaskKinds)
        if (qint32(entry.type) == kind)
            return &entry;
    return nullptr;
}

namespace modProcessTasks {
QString fncTaskName(qint32 kind) {
    const TaskKind* entry = fncFindTaskKind(kind);
    return entry && entry->recorded ? QString::fromLatin1(entry->displayName) : QString();
}
} // namespace modProcessTasks

std::optional<TaskRecord>
fncTaskRecordFromFields(const std::array<QString, kTaskRecordFieldCount>& fields,
                        QString* problem) {
    auto fail = [&](const QString& why) -> std::optional<TaskRecord> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    const QString id = fields[0].trimmed();
    // At most two digits, so "123" or "-1" fail here before toInt, and a sign or space inside
    // never reaches the lookup.
    bool digitsOnly = !id.isEmpty() && id.size() <= 2;
    for (QChar c : id)
        digitsOnly = digitsOnly && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    const TaskKind* kind = digitsOnly ? fncFindTaskKind(id.toInt()) : nullptr;
    if (!kind || !kind->recorded)
        return fail(QStringLiteral("unknown task kind \"%1\"").arg(fields[0]));
    const QString key = fields[1].trimmed();
    if (key != QLatin1String(kind->taskKey))
        return fail(
            QStringLiteral("task key \"%1\" does not belong to task kind %2").arg(fields[1], id));

    for (int i = 0; i < kTaskParamCount; ++i) {
        const TaskParam& param = kind->params[std::size_t(i)];
        const QString text = fields[2 + i].trimmed();
        // Empty text and anyText parameters pass unchecked, and Unused, Text and Path pass through
        // fncParamTextFits, so only Flag, Check, Whole, Real and Colour can fail.
        if (param.anyText || text.isEmpty() || fncParamTextFits(param.type, text))
            continue;
        // Flag and Check both fall to "a truth value".
        const char* what = param.type == TaskParamType::Colour  ? "a colour"
                           : param.type == TaskParamType::Whole ? "a whole number"
                           : param.type == TaskParamType::Real  ? "a number"
                                                                : "a truth value";
        return fail(QStringLiteral("p%1 \"%2\" is not %3 (%4)")
                        .arg(i + 1)
                        .arg(fields[2 + i], QLatin1String(what), QLatin1String(param.meaning)));
    }

    TaskRecord record;
    // Rebuilt from the kind, so "03" is stored as "3"; the parameters keep their untrimmed text.
    record.functionID = QString::number(qint32(kind->type));
    record.taskKey = key;
    for (int i = 0; i < kTaskParamCount; ++i)
        record.p[i] = fields[2 + i];
    return record;
}

std::array<QString, kTaskRecordFieldCount> fncTaskRecordFields(const TaskRecord& record) {
    std::array<QString, kTaskRecordFieldCount> fields;
    fields[0] = record.functionID;
    fields[1] = record.taskKey;
    for (int i = 0; i < kTaskParamCount; ++i)
        fields[2 + i] = record.p[i];
    return fields;
}

bool fncParamTextFits(TaskParamType type, const QString& text) {
    const QString t = text.trimmed();
    const std::optional<double> number = modConvert::fncParseNumber(t);
    const bool finite = number && std::isfinite(*number);
    switch (type) {
    case TaskParamType::Flag:
    case TaskParamType::Check:
        // A truth value is "true" or "false" in any case, or any finite number, so "TRUE" and
        // "0.5" both fit.
        return finite || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0;
    case TaskParamType::Whole:
    case TaskParamType::Colour:
        // Whole and Colour need a finite number that fncRoundToInt32 accepts.
        return finite && modConvert::fncRoundToInt32(*number).has_value();
    case TaskParamType::Real:
        return finite;
    case TaskParamType::Unused:
    case TaskParamType::Text:
    case TaskParamType::Path:
        break;
    }
    return true;
}
