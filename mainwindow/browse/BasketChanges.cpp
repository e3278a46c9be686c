#include "BasketChanges.h"

#include <QSet>

namespace {

// The tags of `order` that `other` holds too, in `order`'s order.
QStringList common(const QStringList& order, const QSet<QString>& other) {
    QStringList kept;
    for (const QString& tag : order)
        if (other.contains(tag))
            kept << tag;
    return kept;
}

} // namespace

void BasketChanges::subReordered(const QStringList& before, const QStringList& after) {
    if (!mOrderSaved)
        mOrderSaved = before;
    // Rows added or removed since are told apart; only the order of the rows in both counts.
    const QSet<QString> saved(mOrderSaved->begin(), mOrderSaved->end());
    const QSet<QString> now(after.begin(), after.end());
    mMoved = common(*mOrderSaved, now) != common(after, saved);
}

void BasketChanges::subSaved(bool withDescriptions) {
    mRowsAdded = false;
    mRowsRemoved = false;
    mRenamed = false;
    mMoved = false;
    mOrderSaved.reset();
    if (withDescriptions)
        mDescribed = false;
}

void BasketChanges::subForget() {
    subSaved(true);
}

bool BasketChanges::fncHasUnsavedWork(int rowCount) const {
    return rowCount > 0 && (mRowsAdded || mRowsRemoved || mDescribed || mRenamed || mMoved);
}
