#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace zephrane::batch {

// A file a command reads or writes, with what it is to the command ("the chart", "the output
// for Goog").
struct RoleOfFile {
    QString role;
    QString path;
};

// Which file a path stands for: an existing one by its device and inode, links followed; one
// yet to be made by its folder, every link resolved, and its name.
QString fileIdentity(const QString& path);

// Where two outputs are one file, or an output is an input: "the output for Appl "a.xml" and
// the output for Goog "b.xml" are one file". Nothing when every output is a file of its own.
std::optional<QString> sameFileClash(const std::vector<RoleOfFile>& inputs,
                                     const std::vector<RoleOfFile>& outputs);

// Where an output lies inside a folder that is read (the picture folder, whose files the chart's
// pictures are): "the output for Appl "p/Appl/x.png" is inside the picture folder "p"". Links
// are resolved on both sides. Nothing when no output is inside it, or the folder is not there.
std::optional<QString> insideFolderClash(const RoleOfFile& folder,
                                         const std::vector<RoleOfFile>& outputs);

}  // namespace zephrane::batch
