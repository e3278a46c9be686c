// frmMain: the saved view. Loading the settings record into the controls at start, applying the
// general settings whenever they change, and gathering the view state back at exit.
//
// A stored value the window cannot apply (a splitter position outside the splitter's limits, a
// menu index the menu does not have, a negative column width) is put back to its default on its
// own; every other stored value is kept and the file is left in place. Both splitters at their
// minimum is a layout the user can drag to, and is kept.
#include "FolderTree.h"
#include "Splitter.h"
#include "frmMain.h"
#include "modConvert.h"
#include "modGlobalErrorHandling.h"
#include "modINI.h"
#include "modListViewFunctions.h"
#include "modMainPaneHints.h"

#include <QAction>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <stdexcept>

using modGlobalErrorHandling::gCurrentActivity;

namespace {

template <class T> void resetUnless(bool valid, T& value, const T& fallback) {
    if (!valid)
        value = fallback;
}

bool isSplitterPosition(int percent) {
    return percent >= Splitter::kDefaultMin && percent <= Splitter::kDefaultMax;
}

template <std::size_t N>
void repairWidths(std::array<qint16, N>& widths, const std::array<qint16, N>& defaults) {
    for (std::size_t i = 0; i < N; ++i)
        resetUnless(widths[i] >= 0, widths[i], defaults[i]);
}

template <std::size_t N> void applyWidths(QTreeView* view, const std::array<qint16, N>& widths) {
    for (std::size_t i = 0; i < N; ++i)
        view->header()->resizeSection(int(i), widths[i]);
}

// Column widths as the record keeps them; a width beyond its 16-bit field cannot be stored.
template <std::size_t N> void gatherWidths(const QTreeView* view, std::array<qint16, N>& widths) {
    for (std::size_t i = 0; i < N; ++i) {
        const auto width = modConvert::fncRoundToInt16(view->header()->sectionSize(int(i)));
        if (!width)
            throw std::overflow_error("Overflow");
        widths[i] = *width;
    }
}

} // namespace

// Repairs, in the live record, each loaded value that the window cannot apply.
static void subRepairLoadedSettings(SetupRecord& setup, const SetupRecord& defaults) {
    auto& sp = setup.SplitterSettings;
    const auto& dsp = defaults.SplitterSettings;
    resetUnless(isSplitterPosition(sp.Main), sp.Main, dsp.Main);
    resetUnless(isSplitterPosition(sp.Right), sp.Right, dsp.Right);
    resetUnless(isSplitterPosition(sp.Left), sp.Left, dsp.Left);
    resetUnless(isSplitterPosition(sp.View), sp.View, dsp.View);
    auto& pm = setup.PreviewMenuSettings;
    resetUnless(pm.PreviewType <= 1, pm.PreviewType, defaults.PreviewMenuSettings.PreviewType);
    resetUnless(pm.FitMode <= 1, pm.FitMode, defaults.PreviewMenuSettings.FitMode);
    repairWidths(setup.FolderViewSettings.ColumnWidths, defaults.FolderViewSettings.ColumnWidths);
    repairWidths(setup.BasketViewSettings.ColumnWidths, defaults.BasketViewSettings.ColumnWidths);
    repairWidths(setup.MetadataViewSettings.ExifColumns, defaults.MetadataViewSettings.ExifColumns);
    repairWidths(setup.MetadataViewSettings.IptcColumns, defaults.MetadataViewSettings.IptcColumns);
    auto& fv = setup.FolderViewSettings;
    auto& bv = setup.BasketViewSettings;
    resetUnless(fv.ThumbWidth > 0, fv.ThumbWidth, defaults.FolderViewSettings.ThumbWidth);
    resetUnless(fv.ThumbHeight > 0, fv.ThumbHeight, defaults.FolderViewSettings.ThumbHeight);
    resetUnless(bv.ThumbWidth > 0, bv.ThumbWidth, defaults.BasketViewSettings.ThumbWidth);
    resetUnless(bv.ThumbHeight > 0, bv.ThumbHeight, defaults.BasketViewSettings.ThumbHeight);
    // A size beyond the largest the settings dialog offers would make every thumbnail larger
    // than the pictures allow, and the views would list nothing.
    constexpr setup::Integer kLargestThumb = 300;
    for (setup::Integer* side : {&fv.ThumbWidth, &fv.ThumbHeight, &bv.ThumbWidth, &bv.ThumbHeight})
        *side = std::min(*side, kLargestThumb);
}

void frmMain::subLoadSettings() {
    modINI::subLoadSetup();
    subRepairLoadedSettings(modINI::gSetup, modINI::fncDefaultSetup(modINI::fncDefaultsContext()));
    subApplyLoadedSettings();
}

void frmMain::subApplyLoadedSettings() {
    SetupRecord& setup = modINI::gSetup;
    const auto& sp = setup.SplitterSettings;
    splMain->setSplitterPosition(sp.Main);
    splRight->setSplitterPosition(sp.Right);
    splLeft->setSplitterPosition(sp.Left);
    splView->setSplitterPosition(sp.View);

    const int type = setup.PreviewMenuSettings.PreviewType;
    mnuPreviewType[type]->setChecked(true);
    subSetButtonCaption(cmdPreviewType, QStringLiteral("    ") + mnuPreviewType[type]->text());
    mPreviewOptimized = type != 0;
    const int fit = setup.PreviewMenuSettings.FitMode;
    mnuPreviewFit[fit]->setChecked(true);
    subSetButtonCaption(cmdPreviewView, QStringLiteral("  ") + mnuPreviewFit[fit]->text());

    applyWidths(lvFolder, setup.FolderViewSettings.ColumnWidths);
    applyWidths(lvPages, setup.BasketViewSettings.ColumnWidths);
    modListViewFunctions::subFitNameColumn(lvFolder);
    modListViewFunctions::subFitNameColumn(lvPages);
    gLastBasketPath = setup.BasketViewSettings.LastBasketPath;
    applyWidths(lvExif, setup.MetadataViewSettings.ExifColumns);
    applyWidths(lvIPTC, setup.MetadataViewSettings.IptcColumns);
    subUpdateForm();
}

void frmMain::subUpdateForm() {
    int line = 1;
    try {
        gCurrentActivity = QStringLiteral("Updating settings to controls");
        line = 2;
        const SetupRecord& setup = modINI::gSetup;
        gFolderThumbWidth = setup.FolderViewSettings.ThumbWidth;
        gFolderThumbHeight = setup.FolderViewSettings.ThumbHeight;
        gBasketThumbWidth = setup.BasketViewSettings.ThumbWidth;
        gBasketThumbHeight = setup.BasketViewSettings.ThumbHeight;
        line = 3;
        modListViewFunctions::fncListViewFullRowSelect(lvFolder,
                                                       setup.FolderViewSettings.FullRowSelect);
        modListViewFunctions::fncListViewFullRowSelect(lvPages,
                                                       setup.BasketViewSettings.FullRowSelect);
        line = 4;
        const bool tips = setup.GeneralSettings.ShowTips == 1;
        if (tips)
            modMain::subInitPaneHints();
        ftvBrowse->setToolTip(tips ? modMain::gHintFolderTree : QString());
        lvFolder->setToolTip(tips ? modMain::gHintFolderView : QString());
        lvExif->setToolTip(tips ? modMain::gHintExif : QString());
        lvIPTC->setToolTip(tips ? modMain::gHintIptc : QString());
        lvPages->setToolTip(tips ? modMain::gHintBasket : QString());
        PicViewImage->setToolTip(tips ? modMain::gHintPreview : QString());
    } catch (const std::exception& e) {
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, line,
                                               QStringLiteral("FrmMain.subUpdateForm"));
    }
}

bool frmMain::fncGatherAndSaveSettings() {
    int line = 1;
    try {
        gCurrentActivity = QStringLiteral("Saving Settings before termination");
        SetupRecord setup = modINI::gSetup;
        line = 2;
        auto& sp = setup.SplitterSettings;
        sp.Main = qint16(splMain->SplitterPosition());
        sp.Right = qint16(splRight->SplitterPosition());
        sp.Left = qint16(splLeft->SplitterPosition());
        sp.View = qint16(splView->SplitterPosition());
        line = 3;
        setup.PreviewMenuSettings.FitMode = mnuPreviewFit[0]->isChecked() ? 0 : 1;
        setup.PreviewMenuSettings.PreviewType = mnuPreviewType[0]->isChecked() ? 0 : 1;
        line = 4;
        // Before the tree has shown a folder there is nothing newer than the stored one.
        if (!ftvBrowse->Path().isEmpty())
            setup.FolderTreeSettings.LastFolder = ftvBrowse->Path();
        line = 5;
        gatherWidths(lvFolder, setup.FolderViewSettings.ColumnWidths);
        line = 6;
        setup.FolderViewSettings.ThumbWidth = qint16(gFolderThumbWidth);
        setup.FolderViewSettings.ThumbHeight = qint16(gFolderThumbHeight);
        line = 7;
        gatherWidths(lvPages, setup.BasketViewSettings.ColumnWidths);
        line = 8;
        setup.BasketViewSettings.ThumbHeight = qint16(gBasketThumbHeight);
        setup.BasketViewSettings.ThumbWidth = qint16(gBasketThumbWidth);
        setup.BasketViewSettings.LastBasketPath = gLastBasketPath;
        line = 9;
        gatherWidths(lvExif, setup.MetadataViewSettings.ExifColumns);
        gatherWidths(lvIPTC, setup.MetadataViewSettings.IptcColumns);
        line = 10;
        modINI::gSetup = setup;
        modINI::subSaveSetup();
        return true;
    } catch (const std::exception& e) {
        modGlobalErrorHandling::subReportError(QString::fromUtf8(e.what()), 0, line,
                                               QStringLiteral("FrmMain.subEnd"));
        return false;
    }
}
