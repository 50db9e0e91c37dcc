/*
 * Makes the inputs the benchmarks read and the tools they share. The chart and the two drawn
 * pictures come from formulas on counters, with no randomness, so repeated calls build from the
 * same data. Folder keeps files in a temporary folder, and runProcess starts one child, waits for
 * it and reports its exit and peak memory. A fixture file that can't be read or written ends the
 * program through qFatal.
 */
#include "bench_data.h"

#include "png_writer.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char** environ;

namespace zephrane::bench {

QByteArray chartBytes(int lines) {
    QByteArray chart = "\xE2\x84\x96;Code;Appl;Goog;FB;Wind;Twtr;Joy;Sams;CLDR Short Name\r\n";
    chart.reserve(qsizetype(lines) * 72);
    for (int line = 1; line <= lines; ++line) {
        chart += QByteArray::number(line);
        chart += ";U+1F";
        chart += QByteArray::number(600 + line % 400, 16).toUpper();
        chart += line % 7 == 0 ? " U+200D U+2640 U+FE0F" : "";
        // Both texts hold eight semicolons, so each line keeps the caption's ten columns; every
        // fifth line has dashes under FB and Sams.
        chart += line % 5 == 0 ? ";;;\xE2\x80\x94;;;;-;" : ";;;;;;;;";
        chart += line % 3 == 0 ? "woman facepalming: medium skin tone" : "grinning face";
        chart += "\r\n";
    }
    return chart;
}

QByteArray rgbaPicture64() {
    PngDraft draft;
    draft.width = draft.height = 64;
    draft.type = PngDraft::Type::Rgba;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // A disc of radius 30 around (32, 32); pixels outside keep their varied colours under
            // zero alpha.
            const bool inside = (x - 32) * (x - 32) + (y - 32) * (y - 32) < 900;
            draft.samples.insert(draft.samples.end(),
                                 {quint8(200 + x % 50), quint8(150 + y % 100), quint8(x * y % 60),
                                  quint8(inside ? 255 : 0)});
        }
    }
    return encodePng(draft);
}

QByteArray examplePicture(const QString& name) {
    QFile file(QStringLiteral(ZEPHRANE_SOURCE_DIR "/examples/pictures/") + name);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(file.fileName()));
    return file.readAll();
}

QByteArray palettePicture72() {
    PngDraft draft;
    draft.width = draft.height = 72;
    draft.type = PngDraft::Type::Palette;
    for (int entry = 0; entry < 16; ++entry)
        draft.palette.push_back({quint8(entry * 16), quint8(255 - entry * 8), quint8(entry * 5)});
    // Only entry 0 is listed; PNG treats palette entries beyond the table as opaque.
    draft.transparency = {0};
    for (int y = 0; y < 72; ++y) {
        for (int x = 0; x < 72; ++x) {
            const int distance = (x - 36) * (x - 36) + (y - 36) * (y - 36);
            // Inside the disc the index stays within 1 to 15, never the transparent 0: at (36, 36)
            // it is 1 + (6 + 4) % 15 = 11.
            draft.samples.push_back(distance > 1200 ? 0 : quint8(1 + (x / 6 + y / 9) % 15));
        }
    }
    return encodePng(draft);
}

namespace {

// In $ZEPHRANE_BENCH_ROOT when it is set, as bench/run.sh's own files are.
QString folderTemplate() {
    const QString name = QStringLiteral("zephrane-bench-XXXXXX");
    const QString root = qEnvironmentVariable("ZEPHRANE_BENCH_ROOT");
    if (!root.isEmpty()) return QDir(root).filePath(name);
    const QDir memory(QStringLiteral("/dev/shm"));
    return memory.exists() ? memory.filePath(name) : QDir::temp().filePath(name);
}

}  // namespace

Folder::Folder() : dir_(folderTemplate()) {}

QString Folder::write(const QString& name, const QByteArray& bytes) const {
    QFile file(path(name));
    // QFile makes no folders, so any subfolder in the name must exist already.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path(name)));
    return path(name);
}

QString takeArgument(int& argc, char** argv, const char* name) {
    const QByteArray prefix = QByteArray("--") + name + '=';
    for (int at = 1; at < argc; ++at) {
        if (std::strncmp(argv[at], prefix.constData(), size_t(prefix.size())) != 0) continue;
        const QString value = QString::fromLocal8Bit(argv[at] + prefix.size());
        // Closes the gap, so that a later parser of the command line doesn't meet this argument.
        for (int rest = at; rest + 1 < argc; ++rest)
            argv[rest] = argv[rest + 1];
        --argc;
        return value;
    }
    return QString();
}

ProcessRun runProcess(const std::vector<QByteArray>& arguments) {
    std::vector<char*> argv;
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    // Stays -1 if the program can't be started, which doesn't count as a normal exit, so
    // exitedZero is then false.
    int status = -1;
    rusage usage{};
    if (posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0)
        wait4(child, &status, 0, &usage);
    posix_spawn_file_actions_destroy(&actions);
    // Linux gives ru_maxrss in kilobytes: 2048 becomes 2.0.
    return {WIFEXITED(status) && WEXITSTATUS(status) == 0, double(usage.ru_maxrss) / 1024.0};
}

}  // namespace zephrane::bench
