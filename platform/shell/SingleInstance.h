#pragma once
// Keeps a second copy of the program from running: the first holds a lock file in the user's
// runtime folder (or in QUILLOMAR_HOME when set) for as long as it lives. A lock left by a copy
// that crashed is recognised as stale and taken over.
#include <QLockFile>
#include <QString>
#include <memory>

namespace shell {

class SingleInstance {
  public:
    // name: the lock's name ("Quillomar"); folder: where the lock lives (empty: the default).
    explicit SingleInstance(const QString& name, const QString& folder = {});
    // True when this is the only running copy; false when another holds the lock.
    bool fncAcquire();
    QString lockPath() const { return mPath; }

  private:
    QString mPath;
    std::unique_ptr<QLockFile> mLock;
};

} // namespace shell
