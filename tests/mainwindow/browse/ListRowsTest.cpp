// Moving, sorting and removing list rows.
#include "BrowseFixture.h"
#include "QStringPrint.h"
#include "modListViewDrapDrop.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace modListViewDrapDrop;

namespace {

// Rows named by the letters, each with a picture and a second column of its own.
void fill(QStandardItemModel& model, const QString& letters) {
    model.clear();
    for (int i = 0; i < letters.size(); ++i) {
        auto* name = new QStandardItem(QString(letters[i]));
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(qRgb(i * 40, 0, 0));
        name->setData(picture, Qt::DecorationRole);
        model.appendRow({name, new QStandardItem(QString(letters[i]).toLower())});
    }
}

QString order(const QStandardItemModel& model) {
    QString text;
    for (int r = 0; r < model.rowCount(); ++r)
        text += model.item(r)->text();
    return text;
}

} // namespace

TEST(ListRows, MoveLandsAfterALowerTargetAndBeforeAHigherOne) {
    struct Case {
        QList<int> selected;
        int anchor;
        int target;
        const char* result;
        QList<int> movedTo;
    };
    const Case cases[] = {
        {{1}, 1, 3, "ACDBE", {3}},       // B dropped on D
        {{1}, 1, 0, "BACDE", {0}},       // B dropped on A
        {{1}, 1, 1, "ABCDE", {1}},       // B dropped on itself
        {{1, 3}, 3, 2, "ABDCE", {1, 2}}, // B and D, D focused, dropped on C
        {{0, 4}, 0, 2, "BCAED", {2, 3}}, {{3, 4}, 4, 0, "DEABC", {0, 1}}, // D and E up onto A
        {{1}, 1, 5, "ABCDE", {}},                                         // below the last row
        {{}, 1, 3, "ABCDE", {}},
    };
    QStandardItemModel model;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        fill(model, QStringLiteral("ABCDE"));
        EXPECT_EQ(subMoveListItems(model, c.selected, c.anchor, c.target), c.movedTo);
        EXPECT_EQ(order(model), QLatin1String(c.result));
        // Every row still carries its own second column and picture.
        for (int r = 0; r < model.rowCount(); ++r) {
            const QString letter = model.item(r)->text();
            EXPECT_EQ(model.item(r, 1)->text(), letter.toLower());
            EXPECT_EQ(qRed(model.item(r)->data(Qt::DecorationRole).value<QImage>().pixel(0, 0)),
                      (letter[0].unicode() - 'A') * 40);
        }
    }
}

TEST(ListRows, SortTogglesOnTheSameColumnAndKeepsPicturesWithTheirRows) {
    QStandardItemModel model;
    fill(model, QStringLiteral("CAEBD"));
    SortState state;
    state.column = -1;
    subSortListColumn(model, state, 0);
    EXPECT_EQ(order(model), "ABCDE");
    subSortListColumn(model, state, 0);
    EXPECT_EQ(order(model), "EDCBA");
    subSortListColumn(model, state, 1);
    EXPECT_EQ(order(model), "ABCDE");
    EXPECT_TRUE(state.sorted);
    EXPECT_EQ(qRed(model.item(0)->data(Qt::DecorationRole).value<QImage>().pixel(0, 0)), 40);

    model.appendRow(
        {new QStandardItem(QStringLiteral("0")), new QStandardItem(QStringLiteral("0"))});
    subKeepSorted(model, state);
    EXPECT_EQ(order(model), "0ABCDE");
}

TEST(ListRows, RemoveSelected) {
    QStandardItemModel model;
    fill(model, QStringLiteral("ABCDE"));
    subRemoveSelectedItems(model, {3, 1});
    EXPECT_EQ(order(model), "ACE");
    fill(model, QStringLiteral("ABCDEFG"));
    subRemoveSelectedItems(model, {5, 1, 2, 6, 9, 2});
    EXPECT_EQ(order(model), "ADE");
    QStandardItemModel empty;
    subRemoveSelectedItems(empty, {0});
    EXPECT_EQ(empty.rowCount(), 0);
}

// Long runs go a slice at a time with the window's events between: rows put in meanwhile, above
// the runs and below them, stay, and exactly the chosen rows go.
TEST(ListRows, RemoveLongRunsWhileRowsArePutInBetweenSlices) {
    QStandardItemModel model;
    for (int i = 0; i < 1200; ++i)
        model.appendRow(new QStandardItem(QString::number(i)));
    QList<int> chosen;
    for (int i = 100; i < 700; ++i)
        chosen << i;
    for (int i = 900; i < 1200; ++i)
        chosen << i;
    int calls = 0;
    subRemoveSelectedItems(model, chosen, [&] {
        ++calls;
        model.insertRow(0, new QStandardItem(QStringLiteral("top%1").arg(calls)));
        model.appendRow(new QStandardItem(QStringLiteral("end%1").arg(calls)));
    });
    EXPECT_GE(calls, 3);
    QStringList expected;
    for (int c = calls; c >= 1; --c)
        expected << QStringLiteral("top%1").arg(c);
    for (int i = 0; i < 100; ++i)
        expected << QString::number(i);
    for (int i = 700; i < 900; ++i)
        expected << QString::number(i);
    for (int c = 1; c <= calls; ++c)
        expected << QStringLiteral("end%1").arg(c);
    QStringList left;
    for (int r = 0; r < model.rowCount(); ++r)
        left << model.item(r)->text();
    EXPECT_EQ(left, expected);
}
