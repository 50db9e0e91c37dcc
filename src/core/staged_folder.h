#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace zephrane {

// Files written where nobody sees them until they are whole: under a folder of a name of its
// own, synced to the disk once, and put in place only then, so that a run that fails or is
// cancelled leaves nothing where its output was to be, and what is there already is never
// written into or replaced. A folder abandoned is removed with all it holds, never following a
// link; one left by a process that was killed is removed by the next staged for the same place
// (the staged name holds the process's id).
class StagedFolder {
  public:
    // Where the files go once whole.
    enum class Place {
        NewFolder,   // a new folder at the path, where nothing may be yet: the folder is renamed
        IntoFolder,  // the folder at the path, made when missing: each file is moved into it
    };

    // Makes the staged folder for `path`. Fails with an Error when something is at `path` for
    // a new folder, or when the folder cannot be made.
    StagedFolder(const QString& path, Place place);
    // Removes the staged folder and everything in it, unless it was put in place.
    ~StagedFolder();
    StagedFolder(const StagedFolder&) = delete;
    StagedFolder& operator=(const StagedFolder&) = delete;

    // The staged folder, open, for files and folders made relative to it.
    int descriptor() const { return staged_; }
    // The place a file inside it will have, for messages.
    QString placeOf(const QString& name) const;
    // Writes a new file into the staged folder, as NewFile does; into a folder that is there, a
    // name already taken there is refused at once, as it would be when the files are moved.
    void addFile(const QString& name, QByteArrayView bytes);
    // Syncs everything written to the disk and puts it in place; fails, leaving the place as it
    // was, when something has come to be there meanwhile (a folder, a file of a name added).
    void place();

  private:
    void placeFolder();
    void moveFilesIn();

    QString path_;
    Place place_;
    int placeFolder_ = -1;  // IntoFolder: the folder that the files go into
    int parent_ = -1;       // the folder that holds the staged one
    QByteArray stagedName_;
    int staged_ = -1;
    std::vector<QByteArray> files_;  // IntoFolder: the files added
    bool placed_ = false;
};

// Removes a folder that was placed and all it holds, never following a link inside.
void removeFolderTree(const QString& path);

}  // namespace zephrane
