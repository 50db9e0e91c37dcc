#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace zephrane::bench {

// A chart in the chart format: a caption line and `lines` emoji lines of realistic length, in
// UTF-8 without a mark, lines ended by CR LF.
QByteArray chartBytes(int lines);

// A 64 x 64 RGBA picture and a 72 x 72 palette picture with a transparency table, as emoji
// pictures come.
QByteArray rgbaPicture64();
QByteArray palettePicture72();
// A picture of the example folder, examples/pictures/<name>.
QByteArray examplePicture(const QString& name);

// A folder that lives as long as the object; in $ZEPHRANE_BENCH_ROOT when it is set, else in
// memory (/dev/shm) where the system has it, so that figures measure the program and not the
// disk's write-back.
class Folder {
  public:
    Folder();
    QString path(const QString& name) const { return dir_.path() + u'/' + name; }
    QString write(const QString& name, const QByteArray& bytes) const;

  private:
    QTemporaryDir dir_;
};

// Takes the first argument --name=value off the command line, as the benchmark script passes
// peers' files; returns an empty text when it is not given.
QString takeArgument(int& argc, char** argv, const char* name);

// Runs a program (looked up on PATH) to its end, its output thrown away.
struct ProcessRun {
    bool exitedZero = false;
    double peakMegabytes = 0;  // its largest resident memory
};
ProcessRun runProcess(const std::vector<QByteArray>& arguments);

}  // namespace zephrane::bench
