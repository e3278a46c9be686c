#pragma once
// Small helpers of the task engine and batch tests: task lists built from rows of texts, and a
// recorder of error reports.
#include "BasketItem.h"
#include "ImageBox.h"
#include "ListRoles.h"
#include "ReportRecorder.h"
#include "TaskListRows.h"

#include <QStandardItemModel>
#include <initializer_list>
#include <memory>
#include <vector>

namespace taskfixtures {

// A task row: kind, then p1, p2, ... (the rest empty). The task key comes from the kinds table.
inline TaskRecord row(const QString& kind, std::initializer_list<QString> params = {}) {
    TaskRecord record;
    record.functionID = kind;
    const TaskKind* entry = fncFindTaskKind(kind.toInt());
    record.taskKey = entry ? QString::fromLatin1(entry->taskKey) : QString();
    int i = 0;
    for (const QString& p : params)
        record.p[i++] = p;
    return record;
}

inline std::unique_ptr<QStandardItemModel> taskList(std::initializer_list<TaskRecord> rows) {
    auto model = std::make_unique<QStandardItemModel>();
    for (const TaskRecord& r : rows)
        subAppendTaskRecord(*model, r);
    return model;
}

using fixtures::ReportRecorder;

// A box holding a plain image of one colour.
inline void fill(ImageBox& box, int w, int h, QRgb colour = qRgb(40, 90, 160)) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    box.setBitmapHandle(image);
}

// Appends a basket row: its text, the photo's path as the row's tag, and the Path column (the
// photo's path unless another source is given).
inline void addBasketRow(QStandardItemModel& basket, const QString& text, const QString& path,
                         const QString& sourceColumn = {}) {
    QList<QStandardItem*> items;
    for (int c = 0; c < BasketItem::ColumnCount; ++c)
        items << new QStandardItem();
    items[0]->setText(text);
    items[0]->setData(path, kTagRole);
    items[BasketItem::Path]->setText(sourceColumn.isEmpty() ? path : sourceColumn);
    basket.appendRow(items);
}

} // namespace taskfixtures
