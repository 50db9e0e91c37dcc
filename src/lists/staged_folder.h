#pragma once

#include <QString>

namespace zephrane::lists {

// A new folder written under a name of its own beside the place it is for, and renamed into
// place only when whole, so that a run that fails or is cancelled leaves nothing where it was
// to be. What is already at that place is never written into or replaced. The staged name holds
// the process's id, so that a later folder made for the same place removes one left by a
// process that was killed.
class StagedFolder {
  public:
    // Makes the folder beside `path`. Fails with an Error when something is at `path` already,
    // or when the folder cannot be made.
    explicit StagedFolder(const QString& path);
    // Removes the folder and everything in it, unless it was put in place.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // The folder, open, for files made relative to it.
    int descriptor() const { return folder_; }
    // Syncs everything written to the disk and renames the folder into place; fails when
    // something has come to be at the place meanwhile.
    void place();

  private:
    QString path_;
    QString staging_;
    int folder_ = -1;
    bool placed_ = false;
};

}  // namespace zephrane::lists
