// frmMain: the setup that turns the window design into a working window, run once at load.
#include "FolderTree.h"
#include "ImageBoxView.h"
#include "MainWindowPictures.h"
#include "MainWindowWidgets.h"
#include "Splitter.h"
#include "VersionInfo.h"
#include "frmMain.h"
#include "frmMainTasks.h"
#include "isExplorerBar.h"
#include "modAppPaths.h"
#include "modButtonPicture.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modMetadata.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <exception>
#include <vector>

using modGlobalErrorHandling::gCurrentActivity;

namespace {

// The task chooser's items: key, caption, icon key.
struct TaskItem {
    const char* key;
    const char* caption;
    const char* icon;
};
constexpr std::array<TaskItem, 16> kTaskItems{{
    {"Resize", "Resize", "resize"},
    {"Canvas", "Canvas", "canvas"},
    {"Crop", "Crop", "crop"},
    {"Rotate", "Rotate", "rotate"},
    {"Flip", "Flip", "flip"},
    {"Invert", "Invert", "invert"},
    {"Contrast", "Contrast", "contrast"},
    {"Sharpen", "Sharpen", "sharpen"},
    {"Blur", "Blur", "blur"},
    {"Brightness", "Brightness", "brightness"},
    {"Text", "Text", "text"},
    {"Watermark", "Watermark/Merge", "watermark"},
    {"Mask", "Mask", "mask"},
    {"Shadow", "Shadow", "shadow"},
    {"Frame", "Frame", "frame"},
    {"RedEye", "Red-Eye Correction", "RedEye"},
}};

} // namespace

void frmMain::subSetup() {
    // Step marker handed to the error report so that a failure names the last step reached.
    int line = 1;
    try {
        gCurrentActivity = QStringLiteral("Setting up Main Application");
        // The folder listing takes its patterns from folderpatterns (FolderFilePatterns.h).
        line = 3;
        // Must run before the reads of modINI::gSetup below, which take the thumbnail sizes from
        // the loaded settings.
        subLoadSettings();
        line = 4;
        modMetadata::gMetadataTab = 0;
        line = 5;
        mFirstResize = true;
        line = 6;
        mPreviewFromConfirmed = true;
        mUnconfirmedPreview = false;
        line = 7;
        modMain::gCancel = false;
        line = 8;
        // Error handling is set up after the settings and flags have been reset; steps before it
        // still report through the catch below.
        modGlobalErrorHandling::subInitErrorHandling();
        setWindowTitle(shell::fncVersionInfo().title);
        line = 9;
        // Clears any task selection first and then puts the image box's mouse tool and drawing
        // values back to fixed defaults.
        subResetMouseTool();
        line = 10;
        const auto& folderView = modINI::gSetup.FolderViewSettings;
        const auto& basketView = modINI::gSetup.BasketViewSettings;
        // Folder and basket thumbnail sizes are copied from the loaded settings into globals.
        gFolderThumbWidth = folderView.ThumbWidth;
        gFolderThumbHeight = folderView.ThumbHeight;
        gBasketThumbHeight = basketView.ThumbHeight;
        gBasketThumbWidth = basketView.ThumbWidth;
        line = 11;
        modMetadata::subInitMetadata();
        line = 12;
        // Builds the task bar's icons, groups and items; see subSetupExplorerBar.
        subSetupExplorerBar();
        line = 15;
        // Each status panel shows the picture held in one of the window's named picture boxes.
        sbPanel(QStringLiteral("filename"))
            ->setPicture(picture(QStringLiteral("iDetailIcon"))->pixmap());
        sbPanel(QStringLiteral("queue"))->setPicture(picture(QStringLiteral("imgQueue"))->pixmap());
        sbPanel(QStringLiteral("metadata"))
            ->setPicture(picture(QStringLiteral("imgMetadata"))->pixmap());
        sbPanel(QStringLiteral("folder"))
            ->setPicture(picture(QStringLiteral("imgFolder"))->pixmap());
        sbPanel(QStringLiteral("status"))
            ->setPicture(picture(QStringLiteral("picPreviewViewStatus"))->pixmap());
        line = 16;
        // The splitters form a tree: splMain holds splRight and splLeft, splRight holds picBrowse
        // and splView, splLeft holds PicFolder and PicQueue, and splView holds picView and
        // PicMetadata.
        splMain->setLeftOrTopControl(splRight);
        splMain->setRightOrBottomControl(splLeft);
        splRight->setLeftOrTopControl(picBrowse);
        splRight->setRightOrBottomControl(splView);
        splLeft->setLeftOrTopControl(PicFolder);
        splLeft->setRightOrBottomControl(PicQueue);
        splView->setLeftOrTopControl(picView);
        splView->setRightOrBottomControl(PicMetadata);
        // The preview lies above the metadata pane it covers when that pane is detached.
        picView->raise();
        // Raised after picView, so it ends above its siblings.
        splRight->raise();
        line = 17;
        subSetButtonPictures();
        line = 18;
        subFillFixedLists();
        line = 19;
        sbPanel(QStringLiteral("queue"))->setText(QStringLiteral("No files in basket"));
    } catch (const std::exception& e) {
        // An exception skips every remaining step; the window stays as far as setup got, and the
        // failure is reported with the current activity and the step marker.
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, line,
                                               QStringLiteral("FrmMain.subSetup"));
    }
}

void frmMain::subSetupExplorerBar() {
    // Drawn for the sharpest screen the window may be shown on, as the other pictures are; the bar
    // picks the form that suits the screen it is on.
    const qreal ratio = qGuiApp->devicePixelRatio();
    // Each icon key gets its plain form and, on a scaled screen, a second form drawn at that
    // ratio; at ratio 2 a key holds two images.
    auto images = std::make_shared<explorerbar::KeyedImageList>();
    for (const QString& key : mainwindowpictures::fncTaskIconKeys()) {
        std::vector<QImage> forms{mainwindowpictures::fncTaskIcon(key)};
        if (ratio > 1)
            forms.push_back(mainwindowpictures::fncTaskIcon(key, ratio));
        images->add(key, std::move(forms));
    }
    // The chart's icon fills a header square twice its size, so a scaled screen gets a form drawn
    // for that square; a plain screen keeps the picture of the window's picture box.
    const QImage chartIcon = ratio > 1
                                 ? mainwindowpictures::fncTaskChartIcon(2 * ratio)
                                 : picture(QStringLiteral("picMultiPage"))->pixmap().toImage();
    eb->DisableUpdates(true);
    eb->ClearStructure();
    eb->SetImageList(images);
    eb->AddSpecialGroup(QStringLiteral("Tasks Chart"), chartIcon);
    // The sixteen kTaskItems entries are added in table order, each with its key, caption and icon
    // key.
    for (const TaskItem& item : kTaskItems)
        eb->AddItem(QStringLiteral("Special Group"), QString::fromLatin1(item.key),
                    QString::fromLatin1(item.caption), QString::fromLatin1(item.icon));
    // Two further groups follow the task list, with picDialog and picEditPreview as their
    // children.
    eb->AddGroup(QStringLiteral("Dialog"), QStringLiteral(" Task Options"), 1);
    eb->SetGroupChild(QStringLiteral("Dialog"), picDialog);
    eb->AddGroup(QStringLiteral("Editing"), QStringLiteral("Task Basket"), 1);
    eb->SetGroupChild(QStringLiteral("Editing"), picEditPreview);
}

void frmMain::subResetMouseTool() {
    subClearSelection();
    ibMainBox.MouseToolValue = 15;
    ibMainBox.DrawMode = 1;
    ibMainBox.ViewFlag85 = true;
    ibMainBox.TransparentFlag = true;
}

void frmMain::subClearSelection() {
    // Does nothing while mTasks is null.
    if (mTasks)
        mTasks->subClearSelection();
}

QString frmMain::fncHelpFile() const {
    // Built from the application's directory; whether the file exists is not checked.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/manual/index.html");
}

void frmMain::subSetButtonPictures() {
    // Applies the named picture, keeps it in the "picture" property and records the button in
    // mPictureButtons so that subRemoveButtonPictures can undo it. Each call appends, so running
    // this twice without removing first lists buttons twice.
    const auto set = [this](QPushButton* button, const QString& name) {
        modButtonPicture::subSetButtonPicture(button, picture(name));
        button->setProperty("picture", QVariant::fromValue(picture(name)));
        mPictureButtons.append(button);
    };
    // editBar(2) gives "IconEditbar2".
    const auto editBar = [](int i) { return QStringLiteral("IconEditbar%1").arg(i); };
    // Batch buttons take picBatch0, picBatch1 and so on, by index.
    for (int i = 0; i < int(cmdBatch.size()); ++i)
        set(cmdBatch[i], QStringLiteral("picBatch%1").arg(i));
    set(cmdDetailFolder, QStringLiteral("picDetailFolder"));
    set(cmdThumbnailFolder, QStringLiteral("picThumbnailFolder"));
    set(cmdAddToQueue, QStringLiteral("picAddToQueue"));
    set(cmdBrowseSettings, QStringLiteral("picBrowseSettings"));
    set(cmdBrowseAbout, QStringLiteral("picBrowseAbout"));
    set(cmdPreviewView, QStringLiteral("picPreviewView"));
    set(cmdPreviewPrevious, QStringLiteral("picPreviewPrevious"));
    set(cmdPreviewNext, QStringLiteral("picPreviewNext"));
    set(cmdPreviewType, QStringLiteral("picPreviewType"));
    set(cmdPreviewSave, QStringLiteral("picPreviewSave"));
    set(cmdReset, QStringLiteral("IconReset"));
    set(cmdOriginalImage, QStringLiteral("IconOriginalImage"));
    // cmdEditPreview is indexed by cmdEditBar's size, so it needs at least as many buttons; both
    // rows share the same pictures.
    for (int i = 0; i < int(cmdEditBar.size()); ++i) {
        set(cmdEditBar[i], editBar(i));
        set(cmdEditPreview[i], editBar(i));
    }
    // The EXIF bar takes edit and add first, then edit-bar pictures 3, 0, 1 and 2, so
    // cmdEXIFBar[2] shows IconEditbar3.
    const std::array<QString, 6> exif{QStringLiteral("picMetadataEdit"),
                                      QStringLiteral("picMetadataAdd"),
                                      editBar(3),
                                      editBar(0),
                                      editBar(1),
                                      editBar(2)};
    for (int i = 0; i < 6; ++i)
        set(cmdEXIFBar[i], exif[i]);
    // The IPTC bar takes edit first, then edit-bar pictures 1, 2, 3 and 0.
    const std::array<QString, 5> iptc{QStringLiteral("picMetadataEdit"), editBar(1), editBar(2),
                                      editBar(3), editBar(0)};
    for (int i = 0; i < 5; ++i)
        set(cmdIPTCBar[i], iptc[i]);
    set(cmdPagesNew, editBar(0));
    set(cmdPagesOpen, editBar(1));
    set(cmdPagesSave, editBar(2));
    set(cmdPagesDelete, editBar(3));
    set(CmdPreviewEdit, QStringLiteral("picPreviewEdit"));
    set(cmdPreviewPrint, QStringLiteral("picPreviewPrint"));
}

void frmMain::subRemoveButtonPictures() {
    for (QPushButton* button : std::as_const(mPictureButtons))
        modButtonPicture::subRemoveButtonPicture(button);
    // Emptied so a later subSetButtonPictures starts from a fresh list.
    mPictureButtons.clear();
}

void frmMain::subFillFixedLists() {
    // The option panels fill their lists from the table they share (TaskRecord.h) when they are
    // made; nothing is left to fill here.
}
