#pragma once
// Small event hooks that the output dialogs put on their text boxes.
#include <QObject>
#include <functional>

class QWidget;

// Passes each typed character of a box through a key filter of the program's own (the code set
// to 0 drops it). Keys without a character and shortcuts pass untouched.
class KeyCodeFilter : public QObject {
  public:
    KeyCodeFilter(QWidget* box, std::function<void(int&)> filter);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void(int&)> mFilter;
};

// Runs a callback after the box has lost the focus (and after the filters installed before it).
class FocusOutHook : public QObject {
  public:
    FocusOutHook(QWidget* box, std::function<void()> hook);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<void()> mHook;
};

// A key filter on a box; on an editable combo box also on its line edit.
void filterKeys(QWidget* box, const std::function<void(int&)>& filter);
