#pragma once
// Tells when the keyboard took a list to another current row: the arrows, Home, End, the page
// keys, a typed name's first letters, whichever key the view moves by, in any view mode. What
// counts is the current row itself, not the key: the row current when a key went down is
// compared with the one current when it comes up. A key that took the row out of the list
// (Delete) moved to nothing; a change the program makes meanwhile, with no key down, is not the
// keyboard's.
#include <QObject>
#include <QPersistentModelIndex>
#include <functional>

class QAbstractItemView;

class KeyMovedRow : public QObject {
  public:
    // `moved` gets the list's new current index. The follower goes with `owner`, whose member
    // `moved` may call.
    KeyMovedRow(QAbstractItemView* list, QObject* owner,
                std::function<void(const QModelIndex& current)> moved);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QAbstractItemView* mList;
    std::function<void(const QModelIndex&)> mMoved;
    QPersistentModelIndex mFrom; // current when the key went down
    bool mHadCurrent = false;    // whether there was one: a row taken out leaves mFrom empty
    bool mKeyDown = false;
};
