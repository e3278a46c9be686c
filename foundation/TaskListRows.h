#pragma once
// Task records as rows of the three task lists, held as item models.
//
// The hidden list (lvEditBatch) holds one record per row: column 0 the functionID with the task
// key as tag (kTagRole), columns 1 to 17 the parameters p1..p17. The two visible lists (lvEdit,
// lvEditPreview) show the task's display name with its task key as icon key (kIconKeyRole).
// The three stay parallel: row i of each describes the same task.
#include "TaskRecord.h"

#include <QAbstractItemModel>
#include <QStandardItemModel>

constexpr int kTaskBatchColumnCount = 1 + kTaskParamCount;

// The record in row `row` of the hidden list.
TaskRecord fncTaskRecordAt(const QAbstractItemModel& lvEditBatch, int row);
// Appends a record to the hidden list.
void subAppendTaskRecord(QStandardItemModel& lvEditBatch, const TaskRecord& record);
// Appends the row that stands for a record in a visible list; its icon key is "generic" when
// asked for, else the task key.
void subAppendTaskNameRow(QStandardItemModel& list, const TaskRecord& record, bool genericIcon);
