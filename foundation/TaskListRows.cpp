#include "TaskListRows.h"

#include "ListRoles.h"

TaskRecord fncTaskRecordAt(const QAbstractItemModel& lvEditBatch, int row) {
    TaskRecord record;
    record.functionID = lvEditBatch.index(row, 0).data().toString();
    record.taskKey = lvEditBatch.index(row, 0).data(kTagRole).toString();
    for (int i = 0; i < kTaskParamCount; ++i)
        record.p[i] = lvEditBatch.index(row, 1 + i).data().toString();
    return record;
}

void subAppendTaskRecord(QStandardItemModel& lvEditBatch, const TaskRecord& record) {
    if (lvEditBatch.columnCount() < kTaskBatchColumnCount)
        lvEditBatch.setColumnCount(kTaskBatchColumnCount);
    QList<QStandardItem*> items;
    auto* first = new QStandardItem(record.functionID);
    first->setData(record.taskKey, kTagRole);
    items << first;
    for (const QString& value : record.p)
        items << new QStandardItem(value);
    lvEditBatch.appendRow(items);
}

void subAppendTaskNameRow(QStandardItemModel& list, const TaskRecord& record, bool genericIcon) {
    // A row is named as the chooser names its task ("Flip", "Invert"), so the list reads as the
    // user picked it; fncTaskName keeps the names the engine's messages use.
    const TaskKind* kind = fncFindTaskKind(record.functionID.toInt());
    auto* item =
        new QStandardItem(kind && kind->recorded ? QString::fromLatin1(kind->itemKey) : QString());
    item->setData(genericIcon ? QStringLiteral("generic") : record.taskKey, kIconKeyRole);
    list.appendRow(item);
}
