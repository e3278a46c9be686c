#pragma once
// The option panels of the edit view: their common base and the controls they share.
//
// A panel shows the options of one task kind. It loads the remembered options (subLoad), stores
// them back on Confirm (subSave) and turns its current options into the task record a preview
// applies (fncRecord). Working a control raises one of three signals, which the edit view turns
// into its flags: markChanged (the options changed: Preview and Confirm enabled), enableApply
// (only enables the two buttons) and changedOnly (only notes the change).
//
// Ranges, list items and the numeric boxes' rules come from taskpanels in TaskRecord.h.
#include "PreviewMouseTools.h"
#include "SetupRecord.h"
#include "TaskRecord.h"
#include "modConvert.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSize>
#include <QWidget>
#include <functional>
#include <optional>

class QButtonGroup;
class QLabel;
class QSlider;

// What the panels need to know of the preview.
struct PanelContext {
    QSize image;                              // size of the image on the preview
    QSize input;                              // size of the image the task applies to
    QSize view;                               // its displayed size
    QSize resizeBase;                         // the image's size when the edit view opened
    QWidget* owner = nullptr;                 // the window the colour and file dialogs belong to
    bool previewFitted = false;               // the preview shows the image fitted into its box
    std::optional<MouseCropRegion> mouseCrop; // the crop region last drawn on the preview
};

// What loading leaves of the options-changed mark: set, cleared, or as the controls' own change
// handlers left it while the values went in.
enum class LoadMark { Changed, Unchanged, Leave };

class NumberEdit;

class TaskPanel : public QWidget {
    Q_OBJECT

  public:
    TaskPanel(TaskType kind, const char* name, QWidget* parent);

    TaskType fncKind() const { return mKind; }
    // Loads the remembered options into the controls, whose change handlers run as for a user.
    virtual LoadMark fncLoad(const setup::TaskOptionSettings& options, const PanelContext& context);
    virtual void subSave(setup::TaskOptionSettings& options) const;
    // The record a preview of the current options applies; nullopt while the options cannot give
    // one (no region chosen yet).
    virtual std::optional<TaskRecord> fncRecord(const PanelContext& context) const;
    // Whether Preview and Confirm start enabled when the panel is shown.
    virtual bool fncStartsEnabled() const { return true; }
    // Whether this panel's preview is part of the program yet.
    virtual bool fncPreviewAvailable() const { return true; }
    // Settles every numeric box as leaving it does, so each shows the value a preview takes.
    void subSettleBoxes();

    // The panels read the preview's size and the dialogs' owner through this.
    std::function<PanelContext()> context;

  Q_SIGNALS:
    void markChanged();
    void enableApply();
    void changedOnly();

  protected:
    // A numeric box with its spin bar: the box's text changes mark the options changed; leaving
    // the box gives the spin its value; the spin writes its value into the box and then raises
    // `spinSignal` (enableApply, or markChanged where the spin alone counts as a change).
    void subPairSpin(NumberEdit* box, QScrollBar* spin, void (TaskPanel::*spinSignal)());
    TaskRecord fncMakeRecord(std::initializer_list<QString> params) const;
    PanelContext fncContext() const { return context ? context() : PanelContext{}; }

  private:
    TaskType mKind;
};

// A numeric text box with its rule (taskpanels::NumberBox): key filter, length limit, the
// emptied box's text, caret to the end on entering, settled when left. settled() follows a
// settle that the leaving caused, so a paired spin bar can take the value.
class NumberEdit : public QLineEdit {
    Q_OBJECT

  public:
    NumberEdit(const taskpanels::NumberBox& rule, QWidget* parent);
    const taskpanels::NumberBox& rule() const { return mRule; }
    // The image size that bounds image-bound boxes.
    std::function<QSize()> imageSize;
    // The value the box stands for, settled by its rule.
    int fncValue() const;
    void subSettle();

  Q_SIGNALS:
    void settled(int value);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    QSize image() const { return imageSize ? imageSize() : QSize(); }
    taskpanels::NumberBox mRule;
};

// A button whose back colour shows an OLE colour; a click opens the colour dialog and, on OK,
// takes the colour and raises chosen().
class ColourButton : public QPushButton {
    Q_OBJECT

  public:
    ColourButton(const char* name, const QString& caption, QWidget* parent);
    modConvert::OleColor fncColour() const { return mColour; }
    void subSetColour(modConvert::OleColor colour);
    QString fncColourText() const { return QString::number(qint32(mColour)); }
    std::function<QWidget*()> owner;

  Q_SIGNALS:
    void chosen();

  private:
    void subChoose();
    modConvert::OleColor mColour = 0;
};

// A slider with the label that shows its value.
struct ValueSlider {
    QSlider* slider = nullptr;
    QLabel* value = nullptr;
};
ValueSlider fncMakeSlider(const taskpanels::Range& range, QWidget* parent);

// A vertical spin bar (the up arrow lowers the value) with its range.
QScrollBar* fncMakeSpin(const taskpanels::Range& range, QWidget* parent);

// Eight picture options: frame pictures, masks or shadows (artwork numbers first .. first + 7).
QButtonGroup* fncMakeArtworkChoices(const char* name, int firstArtwork, bool masks, QWidget* parent,
                                    class QGridLayout* grid, int row);
