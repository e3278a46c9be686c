#pragma once
// The two hidden holder forms of the main window. They are loaded with the main window, never
// shown, and carry popup menus whose items forward to the main window's commands:
//   frmDummy       "Save Batch": the batch commands and the basket commands
//   frmFrameDummy  "EXIF", "IPTC" and "Task Basket": the toolbars of the metadata panel and of
//                  the task basket, item index = toolbar button index
// The frame, shadow and mask artwork the image tasks merge is held by the task engine's artwork
// holder, loaded from the program's resources on first use.
#include <QObject>
#include <array>
#include <memory>

class QAction;
class QMenu;
class QWidget;
class frmMain;

class frmDummy : public QObject {
    Q_OBJECT

  public:
    explicit frmDummy(frmMain* owner);
    ~frmDummy() override;

    void mnuBatch_Click(int Index);

    QMenu* mnuBatchParent = nullptr;
    std::array<QAction*, 14> mnuBatch{};

  private:
    frmMain* mOwner;
    std::unique_ptr<QMenu> mMenu;
};

class frmFrameDummy : public QObject {
    Q_OBJECT

  public:
    explicit frmFrameDummy(frmMain* owner);
    ~frmFrameDummy() override;

    void mnuEXIF_Click(int Index);
    void mnuIPTC_Click(int Index);
    void mnuTaskBasket_Click(int Index);

    QMenu* mnuEXIFParent = nullptr;
    QMenu* mnuIPTCParent = nullptr;
    QMenu* mnuTaskBasketParent = nullptr;
    std::array<QAction*, 6> mnuEXIF{};
    std::array<QAction*, 5> mnuIPTC{};
    std::array<QAction*, 4> mnuTaskBasket{};

  private:
    frmMain* mOwner;
    std::unique_ptr<QMenu> mExif;
    std::unique_ptr<QMenu> mIptc;
    std::unique_ptr<QMenu> mTaskBasket;
};
