// Renders the task chooser as the main window sets it up, in every look, to PNG files under the
// screens folder: the special group "Tasks Chart" with the sixteen tasks and their icons, the
// "Dialog" group hosting an option panel and the "Editing" group hosting the task basket.
#include "ExplorerBarFixtures.h"
#include "ExplorerBarTheme.h"
#include "TaskIcons.h"
#include "TestSupport.h"
#include "isExplorerBar.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace explorerbar;

namespace {

struct Task {
    const char* key;
    const char* caption;
};
// The items of the chooser, in order; the icon key is the item key in lower case, except RedEye.
const Task kTasks[] = {
    {"Resize", "Resize"},     {"Canvas", "Canvas"},
    {"Crop", "Crop"},         {"Rotate", "Rotate"},
    {"Flip", "Flip"},         {"Invert", "Invert"},
    {"Contrast", "Contrast"}, {"Sharpen", "Sharpen"},
    {"Blur", "Blur"},         {"Brightness", "Brightness"},
    {"Text", "Text"},         {"Watermark", "Watermark/Merge"},
    {"Mask", "Mask"},         {"Shadow", "Shadow"},
    {"Frame", "Frame"},       {"RedEye", "Red-Eye Correction"},
};

QString iconKeyOf(const QString& itemKey) {
    return itemKey == QStringLiteral("RedEye") ? itemKey : itemKey.toLower();
}

// The option panel of the resize task, as the "Dialog" group hosts it.
QWidget* makeOptionPanel() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("picDialog"));
    panel->resize(200, 150);
    auto* width = new QLabel(QStringLiteral("Width"), panel);
    width->setGeometry(12, 12, 60, 20);
    auto* widthBox = new QSpinBox(panel);
    widthBox->setRange(1, 10000);
    widthBox->setValue(1024);
    widthBox->setGeometry(80, 10, 80, 24);
    auto* height = new QLabel(QStringLiteral("Height"), panel);
    height->setGeometry(12, 42, 60, 20);
    auto* heightBox = new QSpinBox(panel);
    heightBox->setRange(1, 10000);
    heightBox->setValue(768);
    heightBox->setGeometry(80, 40, 80, 24);
    auto* keep = new QCheckBox(QStringLiteral("Keep aspect ratio"), panel);
    keep->setChecked(true);
    keep->setGeometry(12, 72, 170, 22);
    auto* pixels = new QRadioButton(QStringLiteral("Pixels"), panel);
    pixels->setChecked(true);
    pixels->setGeometry(12, 98, 80, 22);
    auto* percent = new QRadioButton(QStringLiteral("Percent"), panel);
    percent->setGeometry(96, 98, 90, 22);
    return panel;
}

// The edit view's task list with its tool bar, as the "Editing" group hosts it.
QWidget* makeTaskBasket() {
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("picEditPreview"));
    panel->resize(200, 170);
    auto* list = new QListWidget(panel);
    list->setGeometry(8, 8, 184, 124);
    list->setIconSize(QSize(16, 16));
    const std::pair<const char*, const char*> rows[] = {
        {"resize", "Resize"}, {"sharpen", "Sharpen"}, {"text", "Text"}, {"frame", "Frame"}};
    for (const auto& [key, name] : rows)
        list->addItem(new QListWidgetItem(
            QIcon(QPixmap::fromImage(taskicons::fncTaskIcon(QString::fromLatin1(key)))),
            QString::fromLatin1(name)));
    list->setCurrentRow(1);
    const std::pair<const char*, int> tools[] = {
        {"New", 40}, {"Open", 44}, {"Save", 42}, {"Remove", 56}};
    int x = 8;
    for (const auto& [tool, width] : tools) {
        auto* button = new QToolButton(panel);
        button->setText(QString::fromLatin1(tool));
        button->setGeometry(x, 138, width, 24);
        x += width + 2;
    }
    return panel;
}

// The chooser built with the calls the main window makes, in their order.
void buildChooser(isExplorerBar& bar) {
    auto icons = std::make_shared<KeyedImageList>();
    for (const QString& key : taskicons::fncTaskIconKeys())
        icons->add(key, taskicons::fncTaskIcon(key, 16));
    bar.DisableUpdates(true);
    bar.ClearStructure();
    bar.SetImageList(icons);
    bar.AddSpecialGroup(QStringLiteral("Tasks Chart"),
                        taskicons::fncTaskIcon(QStringLiteral("taskschart"), 32));
    for (const Task& task : kTasks)
        bar.AddItem(QStringLiteral("Special Group"), QString::fromLatin1(task.key),
                    QString::fromLatin1(task.caption), iconKeyOf(QString::fromLatin1(task.key)));
    bar.AddGroup(QStringLiteral("Dialog"), QStringLiteral(" Task Options"), 1);
    bar.SetGroupChild(QStringLiteral("Dialog"), makeOptionPanel());
    bar.AddGroup(QStringLiteral("Editing"), QStringLiteral("Task Basket"), 1);
    bar.SetGroupChild(QStringLiteral("Editing"), makeTaskBasket());
}

} // namespace

TEST(ExplorerBarScreens, TaskChooserInEveryLook) {
    explorerbar::testing::BoxRecorder boxes;
    const QStringList looks{QString(), QStringLiteral("Blue"), QStringLiteral("Metallic"),
                            QStringLiteral("HomeStead")};
    for (const QString& look : looks) {
        const QString name = look.isEmpty() ? QStringLiteral("Classic") : look;
        SCOPED_TRACE(name.toStdString());
        ExplorerBarStyles::instance().setCurrentScheme(look);
        isExplorerBar bar;
        bar.resize(236, 860);
        buildChooser(bar);
        bar.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
        bar.SetGroupCaption(QStringLiteral("Dialog"), QStringLiteral("Task Option - Resize"));

        // Every task has its icon, the hosted panels stand under their headers, nothing scrolls.
        const GroupInfo& special = bar.model().m_SpecialGroup;
        ASSERT_EQ(special.iItemCount(), 16);
        for (std::int16_t i = 1; i <= special.iItemCount(); ++i)
            EXPECT_GE(special.item(i).iIcon, 1) << i;
        EXPECT_FALSE(bar.scrollBar()->isVisible());
        EXPECT_EQ(boxes.count(), 0);

        // The pointer rests on one task, which shows hot once the bar has seen it come in.
        const ebRect blur = special.item(9).rcItem;
        const QPoint onBlur(blur.Left + 30, blur.Top + 4);
        bool entered = false;
        QObject::connect(&bar, &isExplorerBar::MouseOver, [&entered] { entered = true; });
        QCursor::setPos(bar.mapToGlobal(QPoint(bar.width() + 100, 0))); // away, then onto it
        QCoreApplication::processEvents();
        QCursor::setPos(bar.mapToGlobal(onBlur));
        QTest::mouseMove(&bar, onBlur);
        ASSERT_TRUE(QTest::qWaitFor([&] { return entered; }, 2000));
        QTest::mouseMove(&bar, QPoint(2, 2));
        QTest::mouseMove(&bar, onBlur);
        EXPECT_TRUE(special.item(9).bHot);

        const QString path = QDir(testsupport::screensDir())
                                 .filePath(QStringLiteral("explorerbar-%1.png").arg(name));
        ASSERT_TRUE(bar.grab().save(path));
        EXPECT_FALSE(QImage(path).isNull());
    }
    ExplorerBarStyles::instance().setCurrentScheme(QString());
}

TEST(ExplorerBarScreens, TaskIcons) {
    // All sixteen task icons and the chooser's picture, at the size they are drawn and at four
    // times that, side by side.
    const QStringList keys = taskicons::fncTaskIconKeys();
    ASSERT_EQ(keys.size(), 16);
    QImage sheet(16 * 70 + 10, 110, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        int x = 10;
        for (const QString& key : keys) {
            const QImage small = taskicons::fncTaskIcon(key, 16);
            ASSERT_FALSE(small.isNull()) << key.toStdString();
            painter.drawImage(x + 24, 8, small);
            painter.drawImage(x, 36, small.scaled(64, 64));
            x += 70;
        }
    }
    EXPECT_FALSE(taskicons::fncTaskIcon(QStringLiteral("taskschart"), 32).isNull());
    EXPECT_TRUE(taskicons::fncTaskIcon(QStringLiteral("nothing")).isNull());
    ASSERT_TRUE(sheet.save(QDir(testsupport::screensDir()).filePath("taskicons.png")));
}
