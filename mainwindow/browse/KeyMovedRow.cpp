#include "KeyMovedRow.h"

#include <QAbstractItemView>
#include <QEvent>

KeyMovedRow::KeyMovedRow(QAbstractItemView* list, QObject* owner,
                         std::function<void(const QModelIndex& current)> moved)
    : QObject(owner), mList(list), mMoved(std::move(moved)) {
    list->installEventFilter(this);
}

bool KeyMovedRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched != mList)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        // A held key repeats as a release and a press: each step counts from where it started.
        if (!mKeyDown) {
            mKeyDown = true;
            mFrom = mList->currentIndex();
            mHadCurrent = mFrom.isValid();
        }
        break;
    case QEvent::KeyRelease: {
        if (!mKeyDown)
            break;
        mKeyDown = false;
        const QModelIndex current = mList->currentIndex();
        const bool moved =
            mHadCurrent ? mFrom.isValid() && current.row() != mFrom.row() : current.isValid();
        if (moved && current.isValid())
            mMoved(current);
        break;
    }
    case QEvent::FocusOut:
        // The key's release goes elsewhere: whatever the list does next is not the key's.
        mKeyDown = false;
        break;
    default:
        break;
    }
    return false;
}
