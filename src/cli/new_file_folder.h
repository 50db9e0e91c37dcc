#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

#include <vector>

namespace zephrane::batch {

// A folder that a run adds new files to and does nothing else with: each file is created
// relative to the folder's descriptor with O_CREAT | O_EXCL | O_NOFOLLOW, so that nothing that is
// there already, or is planted there while the run goes on, is replaced or written through. A run
// that fails takes back the files it made; one that ends well keeps them, synced to the disk
// once.
class NewFileFolder {
  public:
    // Opens the folder, made first when it is missing. Fails with an Error.
    explicit NewFileFolder(const QString& path);
    // Removes the files made, unless they were kept.
    ~NewFileFolder();
    NewFileFolder(const NewFileFolder&) = delete;
    NewFileFolder& operator=(const NewFileFolder&) = delete;

    // Writes a new file of that name; fails when anything of that name is there.
    void add(const QString& name, QByteArrayView bytes);
    // Syncs the files to the disk and keeps them.
    void keep();

  private:
    // A file made here, known by its inode so that a name that now stands for something else
    // is left alone.
    struct Made {
        QByteArray name;
        dev_t device;
        ino_t inode;
    };

    QString path_;
    int folder_ = -1;
    std::vector<Made> made_;
    bool kept_ = false;
};

}  // namespace zephrane::batch
