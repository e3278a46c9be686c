#pragma once
// What watches a package build: the batch's progress and event pump, plus the status window's two
// lines (what the build is doing, and the basket row it is on). The dialogs implement it over the
// status window; tests and the benchmark implement it directly or pass none.
#include "BatchObserver.h"

#include <QString>

class PackageObserver : public BatchObserver {
  public:
    virtual void setStatus(const QString& /*text*/) {}
    virtual void setMessage(const QString& /*text*/) {}
};
