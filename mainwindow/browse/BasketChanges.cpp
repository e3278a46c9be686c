#include "BasketChanges.h"

void BasketChanges::subSaved(bool withDescriptions) {
    mRowsAdded = false;
    if (withDescriptions)
        mDescribed = false;
}

void BasketChanges::subForget() {
    mRowsAdded = false;
    mDescribed = false;
}

bool BasketChanges::fncHasUnsavedWork(int rowCount) const {
    return rowCount > 0 && (mRowsAdded || mDescribed);
}
