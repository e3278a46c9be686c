#pragma once
// The commands of the main window whose windows and jobs live in other parts of the program.
//
// Each part plugs its entry in here when it is linked into the program; the main window enables a
// button or menu item only while its entry is set, so nothing offers a command that cannot run.
// No widgets are included here; the batch save gets the status window it reports progress in.
#include <functional>

class frmStatus;

struct MainWindowCommands {
    using Command = std::function<void()>;

    // Batch JPEG save: the options dialog (stores BatchSaveSettings, sets Proceed) and the save of
    // the whole basket, which runs while the status window is shown.
    Command batchSaveOptions;
    std::function<void(frmStatus* status)> batchSave;
    Command webAlbum;    // batch command 1
    Command screensaver; // batch command 2
    Command slideShow;   // batch command 3
    Command acquire;     // batch command 4
    Command capture;     // batch command 5
    Command batchPrint;  // batch command 6
    // Print of the image on the preview: its toolbar button and item 4 of the "Preview" menu.
    Command previewPrint;

    // Basket commands (new, open, save, remove selected).
    Command basketNew;
    Command basketOpen;
    Command basketSave;
    Command basketRemove;
    Command addToBasket;

    // Toolbars of the metadata panel and the task basket, by button index.
    std::function<void(int)> exifBar;
    std::function<void(int)> iptcBar;
    std::function<void(int)> editBar;
};

// The batch commands by index, with the number of basket images each needs.
namespace batchcommands {
enum Index {
    SaveJpeg = 0,
    WebAlbum = 1,
    Screensaver = 2,
    SlideShow = 3,
    Acquire = 4,
    Capture = 5,
    Print = 6,
    Count = 7
};
// 0 for the sources, 2 for the slideshow and the screensaver, 1 for the others.
int fncMinimumImages(int index);
} // namespace batchcommands
