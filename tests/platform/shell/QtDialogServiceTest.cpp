// The Qt dialogs behind the service, answered by a timer that acts on the modal window as a user.
#include "QtDialogService.h"

#include "ModalDriver.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace shell;

TEST(QtDialogService, MessageBoxShowsTheRequestAndMapsTheClickedButton) {
    QtDialogService service;
    QString seenCaption, seenText;
    QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
    subWhenModal<QMessageBox>([&](QMessageBox* box) {
        seenCaption = box->windowTitle();
        seenText = box->text();
        seenIcon = box->icon();
        QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    });
    MessageRequest request;
    request.text = QStringLiteral("Replace the file?");
    request.caption = QStringLiteral("Quillomar");
    request.buttons = MsgButtons::YesNoCancel;
    request.icon = MsgIcon::Exclamation;
    EXPECT_EQ(service.messageBox(request), MsgAnswer::No);
    EXPECT_EQ(seenCaption, request.caption);
    EXPECT_EQ(seenText, request.text);
    EXPECT_EQ(seenIcon, QMessageBox::Warning);

    subWhenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    request.buttons = MsgButtons::YesNo;
    EXPECT_EQ(service.messageBox(request), MsgAnswer::No);

    // Enter presses the default button: the first, or the one the question names.
    for (const auto& [defaultButton, expected] :
         {std::pair{0, MsgAnswer::Yes}, std::pair{1, MsgAnswer::No}}) {
        subWhenModal<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
        request.defaultButton = defaultButton;
        EXPECT_EQ(service.messageBox(request), expected) << defaultButton;
    }
}

// Messages quote file names and metadata; a name that looks like markup is shown as it stands.
TEST(QtDialogService, MessageTextIsShownAsWrittenNeverAsMarkup) {
    const QString texts[] = {
        QStringLiteral("The file /photos/<b>bold</b>.jpg cannot be read."),
        QStringLiteral("<img src=\"/etc/x.png\">.jpg exists and Overwrite is off"),
        QStringLiteral("a&lt;b.jpg cannot be read."),
        QStringLiteral("<h1>Holiday</h1> %1 %2 $HOME `id`"),
    };
    QtDialogService service;
    for (const QString& text : texts) {
        ASSERT_TRUE(Qt::mightBeRichText(text)) << "the case would not be read as markup anyway";
        Qt::TextFormat format = Qt::AutoText;
        QString shown;
        subWhenModal<QMessageBox>([&](QMessageBox* box) {
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            if (label) {
                format = label->textFormat();
                shown = label->text();
            }
            QTest::keyClick(box, Qt::Key_Escape);
        });
        MessageRequest request;
        request.text = text;
        service.messageBox(request);
        EXPECT_EQ(format, Qt::PlainText) << text.toStdString();
        EXPECT_EQ(shown, text);
    }
}

// The summary of a batch that renamed a thousand photos, a line each under a long folder, fits
// the screen: the box shows what fits and "... and N more", its details hold every line to read
// and copy, and a path too long for a line wraps within the box instead of running past its edge.
TEST(QtDialogService, AMessageOfAThousandLinesFitsTheScreen) {
    const QString folder = QStringLiteral("/home/photographer/Pictures/") + QString(200, 'x');
    QString text = QStringLiteral("Saved 1000, skipped 0, failed 0.\nSaved into /out");
    for (int i = 1; i <= 1000; ++i) {
        const QString number = QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
        text += QStringLiteral("\nSaved %1/IMG_%2.jpg as /out/IMG_%2_2.jpg: the name IMG_%2.jpg "
                               "goes to another photo of this batch")
                    .arg(folder, number);
    }
    MessageRequest request;
    request.text = text;
    request.icon = MsgIcon::Information;
    QMessageBox box;
    QtDialogService::subPrepareMessageBox(box, request);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));
    const QRect screen = box.screen()->availableGeometry();
    EXPECT_LE(box.frameGeometry().height(), screen.height());
    EXPECT_LE(box.frameGeometry().width(), screen.width());
    EXPECT_EQ(box.detailedText(), text);
    const QStringList shown = box.text().split(QLatin1Char('\n'));
    ASSERT_GT(shown.size(), 2);
    EXPECT_EQ(shown.last(), QStringLiteral("... and %1 more").arg(1002 - (shown.size() - 1)));
    EXPECT_EQ(shown.first(), QStringLiteral("Saved 1000, skipped 0, failed 0."));

    // Shown, the details are as tall as the screen allows, and the box still fits it.
    QAbstractButton* showDetails = nullptr;
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>())
        if (button->text().contains(QStringLiteral("Details")))
            showDetails = button;
    ASSERT_NE(showDetails, nullptr);
    showDetails->click();
    auto* details = box.findChild<QTextEdit*>();
    ASSERT_NE(details, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return details->isVisible(); }));
    QTest::qWait(50);
    EXPECT_GE(details->height(), screen.height() / 3);
    EXPECT_LE(box.frameGeometry().height(), screen.height());

    // Every line the box lays out fits its label.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    QTextLayout layout(label->text(), label->font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(label->contentsRect().width());
        EXPECT_LE(line.naturalTextWidth(), label->contentsRect().width());
    }
    layout.endLayout();
}

TEST(QtDialogService, SaveDialogReturnsNameAndOneBasedFilterIndex) {
    QTemporaryDir dir;
    QtDialogService service;
    FileRequest request;
    request.title = QStringLiteral("Save image basket");
    request.filters =
        QStringList{QStringLiteral("Favorite (*.ibf)"), QStringLiteral("Description (*.ibd)")};
    request.filterIndex = 2;
    request.initialDir = dir.path();
    QString seenFilter;
    subWhenModal<QFileDialog>([&](QFileDialog* dialog) {
        seenFilter = dialog->selectedNameFilter();
        dialog->selectNameFilter(request.filters.at(0));
        dialog->selectFile(dir.filePath("mine.ibf"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const FileAnswer answer = service.saveFile(request);
    EXPECT_EQ(seenFilter, request.filters.at(1));
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.fileName, dir.filePath("mine.ibf"));
    EXPECT_EQ(answer.filterIndex, 1);

    subWhenModal<QFileDialog>([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_FALSE(service.saveFile(request).accepted);
}

// The name typed into the dialog's name box is the file named, quotes and all: Qt's dialog alone
// would read quoted parts as a list of names and hand back the first.
TEST(QtDialogService, SaveDialogNamesTheFileAsTyped) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QtDialogService service;
    FileRequest request;
    request.title = QStringLiteral("Save Image Basket");
    request.filters = QStringList{QStringLiteral("Favorite (*.ibf)")};
    request.initialDir = dir.path();
    const struct {
        QString typed;
        QString expected;
    } cases[] = {
        {QStringLiteral("my \"best\" basket"), dir.filePath(QStringLiteral("my \"best\" basket"))},
        {QStringLiteral("\"quoted\""), dir.filePath(QStringLiteral("\"quoted\""))},
        {dir.filePath(QStringLiteral("sub/\"a\" b")), dir.filePath(QStringLiteral("sub/\"a\" b"))},
        {QStringLiteral("plain"), dir.filePath(QStringLiteral("plain"))},
    };
    for (const auto& c : cases) {
        subWhenModal<QFileDialog>(
            [&](QFileDialog* dialog) { testsupport::typeIntoFileDialog(dialog, c.typed); });
        const FileAnswer answer = service.saveFile(request);
        EXPECT_TRUE(answer.accepted) << c.typed.toStdString();
        EXPECT_EQ(answer.fileName, c.expected) << c.typed.toStdString();
    }
}

// The open dialogs and the folder chooser take a typed name with quotes as one name too: the file
// or folder of that whole name, never a piece of it, and one that names nothing is refused as it
// was typed.
TEST(QtDialogService, OpenDialogAndFolderChooserTakeTheNameAsTyped) {
    QTemporaryDir dir;
    QFile(dir.filePath(QStringLiteral("my \"best\" basket.ibd"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("best"))).open(QIODevice::WriteOnly); // a piece of the name
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("q\"uoted\"/in \"it\"")));
    QtDialogService service;
    FileRequest request;
    request.title = QStringLiteral("Open Image Basket");
    request.initialDir = dir.path();
    const struct {
        bool folder;
        QString typed;
        QString expected; // empty: nothing is taken
    } cases[] = {
        {false, QStringLiteral("my \"best\" basket.ibd"),
         dir.filePath(QStringLiteral("my \"best\" basket.ibd"))},
        {false, dir.filePath(QStringLiteral("my \"best\" basket.ibd")),
         dir.filePath(QStringLiteral("my \"best\" basket.ibd"))},
        {false, QStringLiteral("\"missing\" best"), QString()},
        {true, QStringLiteral("q\"uoted\""), dir.filePath(QStringLiteral("q\"uoted\""))},
        {true, dir.filePath(QStringLiteral("q\"uoted\"/in \"it\"")),
         dir.filePath(QStringLiteral("q\"uoted\"/in \"it\""))},
        {true, QStringLiteral("\"best\""), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        QString refused;
        subWhenModal<QFileDialog>([&](QFileDialog* dialog) {
            if (c.expected.isEmpty())
                subWhenModal<QMessageBox>([&](QMessageBox* box) {
                    refused = box->text();
                    box->accept();
                });
            testsupport::typeIntoFileDialog(dialog, c.typed);
        });
        QString chosen;
        if (c.folder) {
            chosen = service.chooseFolder(nullptr, QStringLiteral("Choose"), dir.path());
        } else {
            const FileAnswer answer = service.openFile(request);
            EXPECT_EQ(answer.accepted, !c.expected.isEmpty());
            chosen = answer.fileName;
        }
        EXPECT_EQ(chosen, c.expected);
        // A name that names nothing is refused by its whole name, not by a piece of it.
        if (c.expected.isEmpty())
            EXPECT_TRUE(refused.startsWith(QFileInfo(c.typed).fileName() + "\n"))
                << refused.toStdString();
    }
}

TEST(QtDialogService, ColourDialogCarriesTheCustomColoursBothWays) {
    QtDialogService service;
    ColorRequest request;
    request.initial = QColor(10, 20, 30);
    request.customColors.fill(QColor(254, 254, 254));
    QColor seenInitial;
    subWhenModal<QColorDialog>([&](QColorDialog* dialog) {
        seenInitial = dialog->currentColor();
        QColorDialog::setCustomColor(3, QColor(1, 2, 3));
        dialog->setCurrentColor(QColor(200, 100, 50));
        dialog->accept();
    });
    const ColorAnswer answer = service.chooseColor(request);
    EXPECT_EQ(seenInitial, request.initial);
    EXPECT_TRUE(answer.accepted);
    EXPECT_EQ(answer.color, QColor(200, 100, 50));
    EXPECT_EQ(answer.customColors.at(3), QColor(1, 2, 3));
    EXPECT_EQ(answer.customColors.at(0), QColor(254, 254, 254));
}
