// Hostile and unusual input through zephrane-batch: every run ends on its own, within its time
// and memory, with a clear message, and leaves pipes, devices, link targets and older outputs as
// they were.

#include "batch_runner.h"
#include "fixtures.h"
#include "png_fixtures.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QThread>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>

using namespace zephrane;
using testing::batch;
using testing::Run;
using testing::RunLimits;
using testing::Workspace;

namespace {

// Under AddressSanitizer a process reserves far more than it uses: memory limits say nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memoryIsMeasurable = false;
#elif defined(__has_feature)
// GCC defines __SANITIZE_ADDRESS__ when the sanitizer is on, and Clang answers through
// __has_feature. Both have to be asked, or the limits would stay on in one of them.
constexpr bool memoryIsMeasurable = !__has_feature(address_sanitizer);
#else
constexpr bool memoryIsMeasurable = true;
#endif

// The type has 64 bits, so the products made with it below are computed in 64 bits too and do not
// overflow an int.
constexpr qint64 megabyte = 1024 * 1024;

// What a file of `bytes` may take to load, with room for the program itself.
qint64 packetMemory(qint64 bytes) {
    // The factor 16 is the one that the program's own refusal names: "more than 16 times the
    // file's size in memory". A file of 3.5 MB may thus take 56 + 164 = 220 MB. A loader that went
    // past its own rule by much would hit this limit and fail the row.
    return 16 * bytes + 100 * megabyte + 64 * megabyte;
}
qint64 chartMemory(qint64 bytes) {
    // A chart gets a factor of 4 instead of 16, so the chart of 64 MB below may take 256 + 164 =
    // 420 MB.
    return 4 * bytes + 100 * megabyte + 64 * megabyte;
}

// lstat does not follow links, so this is true only if the pipe itself is still there, and not for
// a link to a pipe put in its place.
bool isFifo(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISFIFO(status.st_mode);
}

QString makeFifo(const Workspace& workspace, const QString& name) {
    const QString path = workspace.path(name);
    // The name may hold folders, as in "pics/fifo.png", and mkfifo does not make them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The macros of Qt Test return from the function without a value, so they cannot be used in a
    // helper that returns a string. qFatal ends the whole program instead, since no row could mean
    // anything without its pipe.
    if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) qFatal("mkfifo failed");
    return path;
}

// The line before the row and the line after it are no emoji. The picture goes into the first
// vendor's cell, which is Appl, the vendor that generate() asks for; the other six cells hold a
// dash. A second call replaces the chart of the first.
QString chartNaming(const Workspace& workspace, const QByteArray& picture) {
    return workspace.write("chart.csv", "h\n1;U+1F600;" + picture + ";-;-;-;-;-;-;grinning\nend\n");
}

QStringList generate(const Workspace& workspace, const QString& chart, const QString& out) {
    return {"generate", "--chart", chart,   "--pictures", workspace.path("pics"),
            "--vendor", "Appl",    "--out", out};
}

// A small file of the emoji fields, to convert, extract or dump.
QString goodPacket(const Workspace& workspace, const QString& name) {
    workspace.write("pics/p.png", testing::rgbPng());
    const QString out = workspace.path(name);
    batch(generate(workspace, chartNaming(workspace, "p.png"), out));
    return out;
}

// The parts are put in as they are, with no escaping, so a test can write broken records too. The
// attributes of the root follow the version directly and must begin with a space, as those of
// manyAttributes() do.
QByteArray xmlPacket(const QByteArray& fields, const QByteArray& records,
                     const QByteArray& rootAttributes = {}) {
    return "<datapacket format=\"zephrane\" version=\"1\"" + rootAttributes + ">\n<fields>\n" +
           fields + "</fields>\n<records>\n" + records + "</records>\n</datapacket>\n";
}

// These are the same four fields, in the same order, that binaryHeader() begins with. Only the
// width of Name differs, 160 here and 128 there.
const QByteArray emojiFieldsXml =
    "<field name=\"No\" kind=\"Integer\"/>\n"
    "<field name=\"Code\" kind=\"String\" width=\"128\"/>\n"
    "<field name=\"Name\" kind=\"String\" width=\"160\"/>\n"
    "<field name=\"Image\" kind=\"Graphic\"/>\n";

QByteArray manyAttributes(int count) {
    QByteArray attributes;
    // The longest attribute, such as a199999 with its space, equals sign and quotes, takes 11
    // bytes. Twelve for each is enough to build the whole text without moving it.
    attributes.reserve(count * 12);
    for (int index = 0; index < count; ++index)
        attributes += " a" + QByteArray::number(index) + "=\"\"";
    return attributes;
}

// The binary form's header for `fields` fields: the four emoji fields, then integers.
QByteArray binaryHeader(int fields, quint32 records) {
    QByteArray bytes = "ZDPK";
    // The type of the argument decides how many bytes are written, so the casts in the calls below
    // are part of the format: a quint16 gives two bytes and a quint32 four, the lowest first.
    auto number = [&bytes](auto value) {
        char raw[sizeof value];
        qToLittleEndian(value, raw);
        bytes.append(raw, sizeof raw);
    };
    number(quint16(1));
    number(quint16(fields));
    for (int index = 0; index < fields; ++index) {
        const QByteArray name = index == 0   ? "No"
                                : index == 1 ? "Code"
                                : index == 2 ? "Name"
                                : index == 3 ? "Image"
                                             : "f" + QByteArray::number(index);
        // The kinds follow the four emoji fields: 2 for the two strings, 5 for the picture and 1
        // for the integers, including those added after the fourth field.
        const quint8 kind = index == 1 || index == 2 ? 2 : index == 3 ? 5 : 1;
        number(kind);
        number(quint16(name.size()));
        bytes += name;
        number(quint32(kind == 2 ? 128 : 0));
    }
    // The count is written as given and is not tied to what follows. The callers append the
    // records themselves and must append as many as they announced.
    number(records);
    return bytes;
}

// A PNG whose header claims `width` x `height`, in a few hundred bytes.
QByteArray pngClaiming(quint32 width, quint32 height) {
    // The first chunk of a PNG is its header, whose data begins with the width and then the
    // height, four bytes each with the highest first. Only these numbers are changed. The picture
    // data is still that of an 8 x 8 picture, so the file stays small.
    std::vector<testing::PngChunk> chunks = testing::pngChunks(testing::rgbPng(8, 8));
    qToBigEndian(width, chunks.front().data.data());
    qToBigEndian(height, chunks.front().data.data() + 4);
    return testing::assemblePng(chunks);
}

// A GIF of 35 bytes whose screen and image claim `width` x `height`.
QByteArray gifClaiming(quint16 width, quint16 height) {
    QByteArray gif = "GIF89a";
    // GIF stores its sizes in two bytes each, the lowest first. The lambda is used twice because
    // the size stands both in the screen's header and in the image's.
    auto size = [&] {
        char raw[4];
        qToLittleEndian(width, raw);
        qToLittleEndian(height, raw + 2);
        gif.append(raw, 4);
    };
    size();
    // The lengths are given because the text holds zero bytes. Without them the append would stop
    // at the first one.
    gif.append("\x00\x00\x00", 3);          // no colour table
    gif.append("\x2C\x00\x00\x00\x00", 5);  // an image at 0, 0
    size();
    gif.append("\x00\x02\x02\x4C\x01\x00\x3B", 7);
    return gif;
}

// An RGBA PNG of `side` x `side` pixels of noise, which compresses to about its raw size.
QByteArray noisyPng(int side) {
    PngDraft draft;
    draft.width = draft.height = side;
    draft.type = PngDraft::Type::Rgba;
    // The start is fixed, so each run gets the same picture and the same file size. The top byte
    // of the state is used because the low bits of such a generator repeat after a short while.
    quint32 state = 12345;
    draft.samples.resize(size_t(side) * size_t(side) * 4);
    for (quint8& sample : draft.samples) {
        state = state * 1664525u + 1013904223u;
        sample = quint8(state >> 24);
    }
    return encodePng(draft);
}

using Setup = std::function<QStringList(const Workspace&, RunLimits&)>;
// What must hold once the run has ended: what it must have left as it was, what it printed.
using Afterwards = std::function<bool(const Workspace&, const Run&)>;

const Afterwards nothingToKeep = [](const Workspace&, const Run&) { return true; };
// An import that failed left neither its folder nor the staged one beside it.
const Afterwards nothingLeft = [](const Workspace& w, const Run&) {
    return QDir(w.root()).entryList({"*out*"}, QDir::AllEntries | QDir::Hidden).isEmpty();
};

// Rows of emoji that the small hostile fonts draw, each a glyph of its own, and the test fonts
// draw as stored PNGs.
const QByteArray smallFontTestFile =
    "1F600 ; fully-qualified # x E1.0 grinning face\n"
    "2764 FE0F ; fully-qualified # x E0.6 red heart\n";

// Whether text holds a control character other than the line breaks and tabs that are allowed.
bool holdsControls(QByteArrayView text, QByteArrayView allowed) {
    return std::any_of(text.begin(), text.end(), [&](char c) {
        const auto byte = uchar(c);
        return (byte < 0x20 || byte == 0x7F) && !allowed.contains(c);
    });
}

// A data-packet file of the emoji fields whose records hold terminal escapes, line breaks and
// bytes that are not UTF-8.
QByteArray escapingPacket() {
    // The text is split before "31m" because a hex escape takes all the hex digits that follow it,
    // and "\x9B31" would be one number too large for a char.
    const QByteArray escape =
        "\x1B]0;owned\x07\x1B[2J\xC2\x9B"
        "31m\tend\nline\r\xFF";
    // The values are given in Base64 because XML cannot hold most control characters or bytes that
    // are not UTF-8. The second record is empty, so a dump prints three lines: the heading and two
    // records.
    return xmlPacket(emojiFieldsXml, "<record No=\"1\" Code.base64=\"" + escape.toBase64() +
                                         "\" Name.base64=\"" + escape.toBase64() +
                                         "\" Image=\"cG5n\"/>\n<record No=\"2\"/>\n");
}

}  // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

  private slots:
    void endsWithinBounds_data();
    void endsWithinBounds();
    void readsDataPacketsFromPipes_data();
    void readsDataPacketsFromPipes();
    void extractNeverWritesThroughALinkPlantedOnTheWay();
    void aFontCutWhileImportedLeavesNothing();
};

// Each row holds a setup, the exit code, a part of the message and a last check. An empty message
// fits any output, and exit code 0 is expected where the input is unusual but valid. The lambdas
// run only when their row does, so the large inputs are not all held at once.
void HostileInputTest::endsWithinBounds_data() {
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");  // a part of what standard error says
    QTest::addColumn<Afterwards>("afterwards");

    // Pictures: only regular files inside the folder.
    QTest::newRow("a named pipe as a picture") << Setup([](const Workspace& w, RunLimits&) {
        makeFifo(w, "pics/fifo.png");
        return generate(w, chartNaming(w, "fifo.png"), w.path("out.xml"));
    }) << 1 << "It is a named pipe, not a regular file"
                                               << Afterwards([](const Workspace& w, const Run&) {
                                                      return isFifo(w.path("pics/fifo.png"));
                                                  });
    QTest::newRow("/dev/zero as the chart") << Setup([](const Workspace& w, RunLimits& limits) {
        // The device never ends, so a reader that went on would take ever more memory. The limit
        // turns that into a failure of the row instead of a strain on the machine.
        limits.dataBytes = 200 * megabyte;
        return QStringList{"check", "--chart", "/dev/zero", "--pictures", w.path("pics")};
    }) << 1 << "It is a device, not a regular file"
                                            << nothingToKeep;
    // The picture behind the link is a good one, so its place is the only reason to refuse it. The
    // run must not leave an output file either.
    QTest::newRow("a link out of the picture folder")
        << Setup([](const Workspace& w, RunLimits&) {
               w.write("private/secret.png", testing::rgbPng());
               QDir().mkpath(w.path("pics"));
               QFile::link(w.path("private/secret.png"), w.path("pics/link.png"));
               return generate(w, chartNaming(w, "link.png"), w.path("out.xml"));
           })
        << 1 << "link.png\tleads outside the picture folder"
        << Afterwards(
               [](const Workspace& w, const Run&) { return !QFile::exists(w.path("out.xml")); });
    // Whatever lies at the end of a link out, the same words: nothing about it shows.
    QTest::newRow("a link out of the picture folder to a device")
        << Setup([](const Workspace& w, RunLimits& limits) {
               QDir().mkpath(w.path("pics"));
               QFile::link("/dev/zero", w.path("pics/zero.png"));
               limits.dataBytes = 200 * megabyte;
               return generate(w, chartNaming(w, "zero.png"), w.path("out.xml"));
           })
        << 1 << "zero.png\tleads outside the picture folder" << nothingToKeep;
    QTest::newRow("a link out of the picture folder to nothing")
        << Setup([](const Workspace& w, RunLimits&) {
               QDir().mkpath(w.path("pics"));
               QFile::link(w.path("private/none.png"), w.path("pics/none.png"));
               return generate(w, chartNaming(w, "none.png"), w.path("out.xml"));
           })
        << 1 << "none.png\tleads outside the picture folder" << nothingToKeep;
    // Here the picture itself is a regular file and the link is a folder on the way to it. The
    // path has to be resolved as a whole; a look at its last part would find nothing wrong. The
    // target "../private" is relative to the folder that holds the link.
    QTest::newRow("a folder link out of the picture folder")
        << Setup([](const Workspace& w, RunLimits&) {
               w.write("private/secret.png", testing::rgbPng());
               QDir().mkpath(w.path("pics"));
               QFile::link("../private", w.path("pics/up"));
               return generate(w, chartNaming(w, "up/secret.png"), w.path("out.xml"));
           })
        << 1 << "up/secret.png\tleads outside the picture folder" << nothingToKeep;
    // Bombs: a small file that would decode to a vast picture is refused from its header.
    QTest::newRow("a PNG bomb behind 60 links")
        << Setup([](const Workspace& w, RunLimits& limits) {
               // Decoded at four bytes a pixel, 16384 x 4096 pixels would take 256 MB, almost all
               // of the 300 MB allowed below, and 60 decodings would not end in 5 seconds.
               w.write("pics/bomb.png", pngClaiming(16384, 4096));
               QByteArray chart = "h\n";
               for (int row = 1; row <= 60; ++row) {
                   const QByteArray name = "link" + QByteArray::number(row) + ".png";
                   // The links stay inside the picture folder and are therefore allowed. Each has
                   // its own name, so the 60 rows give 60 problems although there is one file
                   // behind them.
                   QFile::link("bomb.png", w.path("pics/" + name));
                   chart += QByteArray::number(row) + ";U+1F600;" + name + ";-;-;-;-;-;-;n\n";
               }
               limits.seconds = 5;
               limits.dataBytes = 300 * megabyte;
               return QStringList{"check", "--chart", w.write("chart.csv", chart + "end\n"),
                                  "--pictures", w.path("pics")};
           })
        << 1 << "Appl: 60 rows with a picture, 0 without, 60 problems"
        << Afterwards([](const Workspace&, const Run& run) {
               return run.out.count("The picture is too large: 16384 \xC3\x97 4096 pixels") == 60;
           });
    QTest::newRow("a 35-byte GIF of 8000 x 8000 in every vendor's cell")
        << Setup([](const Workspace& w, RunLimits& limits) {
               w.write("pics/bomb.gif", gifClaiming(8000, 8000));
               limits.seconds = 5;
               limits.dataBytes = 300 * megabyte;
               // One file stands in all seven vendors' cells. Each vendor must report it, which
               // gives seven problems, and Sams, the last of the seven, has to be reached as well.
               return QStringList{"check", "--chart",
                                  w.write("chart.csv",
                                          "h\n1;U+1F600;bomb.gif;bomb.gif;bomb.gif;bomb.gif;"
                                          "bomb.gif;bomb.gif;bomb.gif;n\nend\n"),
                                  "--pictures", w.path("pics")};
           })
        << 1 << "Sams: 1 row with a picture, 0 without, 1 problem"
        << Afterwards([](const Workspace&, const Run& run) {
               return run.out.count("The picture is too large: 8000 \xC3\x97 8000 pixels") == 7;
           });
    // A picture named on many rows is read once and its bytes shared by every record: 150
    // copies would not fit.
    QTest::newRow("a 2 MB picture named on 150 rows")
        << Setup([](const Workspace& w, RunLimits& limits) {
               // 720 x 720 pixels of four bytes are 2,073,600 bytes, and noise does not get
               // smaller. 150 copies would take about 311 MB, twice the limit set below, so the
               // row passes only if the records share one copy.
               const QByteArray picture = noisyPng(720);
               QByteArray chart = "h\n";
               for (int row = 1; row <= 150; ++row)
                   chart += QByteArray::number(row) + ";U+1F600;big.png;-;-;-;-;-;-;n\n";
               w.write("pics/big.png", picture);
               limits.dataBytes = 150 * megabyte;
               return generate(w, w.write("chart.csv", chart + "end\n"), w.path("out.cds"));
           })
        << 0 << "Appl: 150 records, no rows without a picture"
        << Afterwards([](const Workspace& w, const Run&) {
               // The file holds the picture once for each record, so it is larger than the memory
               // the program was allowed. The output therefore cannot be put together in memory
               // before it is written.
               return QFileInfo(w.path("out.cds")).size() > 150 * 2'000'000;
           });
    // The chart names a picture that was not made. Exit code 2 shows that the empty option is
    // refused before the chart's pictures are looked at.
    QTest::newRow("an empty picture folder") << Setup([](const Workspace& w, RunLimits&) {
        return QStringList{"generate",   "--chart", chartNaming(w, "p.png"),
                           "--pictures", "",        "--vendor",
                           "Appl",       "--out",   w.path("out.xml")};
    }) << 2 << "--pictures is empty" << nothingToKeep;

    // Outputs: what is not a regular file is left as it was.
    QTest::newRow("a named pipe as generate's output")
        << Setup([](const Workspace& w, RunLimits&) {
               w.write("pics/p.png", testing::rgbPng());
               return generate(w, chartNaming(w, "p.png"), makeFifo(w, "out.xml"));
           })
        << 1 << "It is a named pipe, which is not replaced by a file"
        << Afterwards([](const Workspace& w, const Run&) { return isFifo(w.path("out.xml")); });
    QTest::newRow("a named pipe as convert's output")
        << Setup([](const Workspace& w, RunLimits&) {
               return QStringList{"convert", goodPacket(w, "good.xml"), makeFifo(w, "out.cds")};
           })
        << 1 << "It is a named pipe, which is not replaced by a file"
        << Afterwards([](const Workspace& w, const Run&) { return isFifo(w.path("out.cds")); });
    // The packet's record has the number 1, so extract wants exactly the name that the pipe
    // already holds.
    QTest::newRow("a named pipe where extract writes")
        << Setup([](const Workspace& w, RunLimits&) {
               makeFifo(w, "out/1.png");
               return QStringList{"extract", goodPacket(w, "good.cds"), w.path("out")};
           })
        << 1 << "1.png\". Something of that name is there already, and only new files are written"
        << Afterwards([](const Workspace& w, const Run&) { return isFifo(w.path("out/1.png")); });
    // Writing through the link would change a file outside the output folder. Both ends are
    // checked: the target keeps its text and the link is still a link.
    QTest::newRow("a link where extract writes")
        << Setup([](const Workspace& w, RunLimits&) {
               w.write("private/kept.txt", "mine");
               QDir().mkpath(w.path("out"));
               QFile::link(w.path("private/kept.txt"), w.path("out/1.png"));
               return QStringList{"extract", goodPacket(w, "good.cds"), w.path("out")};
           })
        << 1 << "1.png\". Something of that name is there already, and only new files are written"
        << Afterwards([](const Workspace& w, const Run&) {
               return testing::readFile(w.path("private/kept.txt")) == "mine" &&
                      QFileInfo(w.path("out/1.png")).isSymLink();
           });

    // All the records want the same name, so each after the first needs a suffix, up to
    // 1_20000.png for the last. Trying the suffixes from the start for each record would take some
    // 200 million attempts and miss the 20 seconds.
    QTest::newRow("extract: 20,000 records numbered 1")
        << Setup([](const Workspace& w, RunLimits& limits) {
               limits.seconds = 20;
               const int records = 20'000;
               QByteArray file = binaryHeader(4, records);
               for (int index = 0; index < records; ++index)
                   file += QByteArray("\x06\x01\x00\x00\x00\x01\x00\x00\x00p", 10);
               return QStringList{"extract", w.write("ones.cds", file), w.path("out")};
           })
        << 0 << "" << Afterwards([](const Workspace& w, const Run&) {
               // QDir::count includes the entries "." and "..", hence the 2.
               return QDir(w.path("out")).count() == 20'000 + 2 &&
                      testing::readFile(w.path("out/1_20000.png")) == "p";
           });

    // Memory in proportion to the file, counted before it is taken.
    QTest::newRow("1 MB of XML: 1,024 fields, 115,000 empty records")
        << Setup([](const Workspace& w, RunLimits& limits) {
               QByteArray fields = emojiFieldsXml;
               for (int index = 4; index < 1024; ++index)
                   fields +=
                       "<field name=\"f" + QByteArray::number(index) + "\" kind=\"Integer\"/>\n";
               QByteArray records;
               for (int index = 0; index < 115'000; ++index)
                   records += "<record/>";
               const QByteArray file = xmlPacket(fields, records);
               limits.dataBytes = packetMemory(file.size());
               return QStringList{"dump", w.write("many.xml", file)};
           })
        << 1 << "its records would take more than 16 times the file's size in memory"
        << nothingToKeep;
    // With only four fields the gain for each record is small, but the file holds about 2.3
    // million of them. Nine bytes of input allow 144 bytes of memory for a record, and the records
    // must be found to need more.
    QTest::newRow("20 MB of XML: empty records")
        << Setup([](const Workspace& w, RunLimits& limits) {
               const QByteArray file =
                   xmlPacket(emojiFieldsXml, QByteArray("<record/>").repeated(20 * megabyte / 9));
               limits.dataBytes = packetMemory(file.size());
               return QStringList{"dump", w.write("empty.xml", file)};
           })
        << 1 << "its records would take more than 16 times the file's size in memory"
        << nothingToKeep;
    QTest::newRow("3.5 MB binary: null records of the emoji fields")
        << Setup([](const Workspace& w, RunLimits& limits) {
               const int records = 7 * megabyte / 2;
               // Each record is a single byte with one bit for each of the four fields, all set to
               // mark them as null. That leaves 16 bytes of memory for a record under the rule of
               // 16 times the file.
               const QByteArray file = binaryHeader(4, records) + QByteArray(records, '\x0F');
               limits.dataBytes = packetMemory(file.size());
               return QStringList{"convert", w.write("nulls.cds", file), w.path("out.xml")};
           })
        << 1 << "its records would take more than 16 times the file's size in memory"
        << nothingToKeep;
    // dump writes each record's line as it reads the record: memory stays flat.
    QTest::newRow("5,000,000 null records of the emoji fields, dump within 64 MB")
        << Setup([](const Workspace& w, RunLimits& limits) {
               const int records = 5'000'000;
               const QByteArray file = binaryHeader(4, records) + QByteArray(records, '\x0F');
               // For 5 million records this is about 13 bytes each, including the program itself.
               // Keeping the records would not fit.
               limits.dataBytes = 64 * megabyte;
               return QStringList{"dump", w.write("nulls.cds", file)};
           })
        << 0 << "" << Afterwards([](const Workspace&, const Run& run) {
               // There is one line for each record and one for the heading. The last line ends in
               // \N, the sign for a null value, so the output was not cut short.
               return run.out.count('\n') == 5'000'001 && run.out.endsWith("\\N\t\\N\n");
           });
    // Loading keeps every record; dump reads the binary form a record at a time.
    for (const char* command : {"convert", "dump"}) {
        // The same file is refused by convert and read to its end by dump, so the expected exit
        // code and message depend on the command.
        const bool streams = QByteArrayView(command) == "dump";
        QTest::addRow("10 MB binary: all-null records of 1,024 fields, %s", command)
            << Setup([command](const Workspace& w, RunLimits& limits) {
                   const int records = 80'000;
                   // 1,024 fields need 1,024 null bits, which are 128 bytes for each record.
                   // 80,000 records make 10,240,000 bytes.
                   const QByteArray file =
                       binaryHeader(1024, records) + QByteArray(records * 128, '\xFF');
                   limits.dataBytes = packetMemory(file.size());
                   QStringList arguments = {command, w.write("nulls.cds", file)};
                   if (arguments[0] == u"convert") arguments.append(w.path("out.xml"));
                   return arguments;
               })
            << (streams ? 0 : 1)
            << (streams ? ""
                        : "its records would take more than 16 times the file's size in memory")
            << nothingToKeep;
    }

    // Values held to their fields' widths, so that no window freezes on one.
    QTest::newRow("binary: an 8 MB Code in a field of 128 bytes")
        << Setup([](const Workspace& w, RunLimits& limits) {
               QByteArray file = binaryHeader(4, 1) + QByteArray("\x0C\x01\x00\x00\x00", 5);
               char length[4];
               qToLittleEndian(quint32(8 * megabyte), length);
               file += QByteArray(length, 4) + QByteArray(8 * megabyte, 'c');
               limits.dataBytes = packetMemory(file.size());
               return QStringList{"dump", w.write("long.cds", file)};
           })
        << 1 << "field 'Code' of record 1 is longer than its width of 128 bytes (byte "
        << nothingToKeep;
    QTest::newRow("XML: an 8 MB Name in a field of 160 bytes")
        << Setup([](const Workspace& w, RunLimits& limits) {
               const QByteArray file =
                   xmlPacket(emojiFieldsXml,
                             "<record No=\"1\" Name=\"" + QByteArray(8 * megabyte, 'n') + "\"/>\n");
               limits.dataBytes = packetMemory(file.size());
               return QStringList{"convert", w.write("long.xml", file), w.path("out.cds")};
           })
        << 1 << "field 'Name' of record 1 is longer than its width of 160 bytes (line 9,"
        << Afterwards(
               [](const Workspace& w, const Run&) { return !QFile::exists(w.path("out.cds")); });

    // A failure never passes for a success.
    QTest::newRow("XML declaring ISO-8859-1") << Setup([](const Workspace& w, RunLimits&) {
        const QByteArray file = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" +
                                xmlPacket(emojiFieldsXml, "<record No=\"1\" Name=\"caf\xE9\"/>\n");
        return QStringList{"dump", w.write("latin1.xml", file)};
    }) << 1 << "the encoding \"ISO-8859-1\" is declared; the XML form is read as UTF-8 only"
                                              << nothingToKeep;

    // Terminal escapes are never printed raw: dump and messages escape them.
    QTest::newRow("dump of values holding terminal escapes") << Setup([](const Workspace& w,
                                                                         RunLimits&) {
        return QStringList{"dump", w.write("escapes.xml", escapingPacket())};
    }) << 0 << "" << Afterwards([](const Workspace&, const Run& run) {
        // The tabs and line breaks inside the values must be escaped too, or they would look like
        // the ends of columns and records. That is why exactly three line breaks are expected.
        return !holdsControls(run.out, "\t\n") && run.out.count('\n') == 3 &&
               run.out.contains("\\x1B]0;owned\\x07\\x1B[2J\\xC2\\x9B31m\\tend\\nline\\r\\xFF");
    });
    // The file does not exist, so the name reaches the screen only through the error message.
    QTest::newRow("a file name holding a terminal escape")
        << Setup([](const Workspace& w, RunLimits&) {
               return QStringList{"dump", w.path("\x1B]0;owned\x07.xml")};
           })
        << 1 << "\\x1B]0;owned\\x07.xml\". No such file or directory" << nothingToKeep;
    QTest::newRow("an option holding a terminal escape") << Setup([](const Workspace&, RunLimits&) {
        return QStringList{"dump", "--\x1B]0;owned\x07"};
    }) << 2 << "Unknown option '\\x1B]0;owned\\x07'." << nothingToKeep;
    QTest::newRow("a field name holding a terminal escape")
        << Setup([](const Workspace& w, RunLimits&) {
               // The name has 4 + 251 = 255 bytes, which is the length written before it below.
               // Declaring it twice makes the program quote it in an error.
               const QByteArray name = "\x1B[2J" + QByteArray(251, 'x');
               QByteArray file = "ZDPK" + QByteArray("\x01\x00\x02\x00", 4);
               for (int twice = 0; twice < 2; ++twice)
                   file += QByteArray("\x01\xFF\x00", 3) + name + QByteArray(4, '\0');
               return QStringList{"dump", w.write("escape-name.cds", file)};
           })
        << 1
        << "field '\\x1B[2J" + QString(92, u'x') + u'\u2026' + QString(100, u'x') +
               "' is declared twice"
        << nothingToKeep;

    QTest::newRow("convert of a field name holding a terminal escape")
        << Setup([](const Workspace& w, RunLimits&) {
               // The control character makes the name impossible in XML, while the binary form can
               // hold it. The file declares one field and no records, so there is nothing but the
               // name to refuse.
               const QByteArray name = "\x1B[2Jname";
               const QByteArray file = "ZDPK" + QByteArray("\x01\x00\x01\x00\x01", 5) +
                                       char(name.size()) + '\0' + name + QByteArray(8, '\0');
               return QStringList{"convert", w.write("escape-name.cds", file), w.path("out.xml")};
           })
        << 1 << "The field name \"\\x1B[2Jname\" cannot be written in the XML form"
        << nothingToKeep;

    // Time in proportion to the input.
    QTest::newRow("a record with 200,000 attributes")
        << Setup([](const Workspace& w, RunLimits& limits) {
               limits.seconds = 30;
               const QByteArray file =
                   xmlPacket(emojiFieldsXml, "<record" + manyAttributes(200'000) + "/>\n");
               return QStringList{"dump", w.write("wide.xml", file)};
           })
        << 1 << "attribute a0 names no field" << nothingToKeep;
    // Unknown attributes of the root are accepted, unlike those of a record, so the run has to go
    // through them all and still succeed.
    QTest::newRow("a root with 200,000 attributes")
        << Setup([](const Workspace& w, RunLimits& limits) {
               limits.seconds = 30;
               const QByteArray file =
                   xmlPacket(emojiFieldsXml, "<record No=\"1\"/>\n", manyAttributes(200'000));
               return QStringList{"dump", w.write("wide-root.xml", file)};
           })
        << 0 << "" << nothingToKeep;
    // The repeated name comes last, after 200,000 others, so it is found only if all the names
    // before it are remembered.
    QTest::newRow("a repeated attribute among 200,000")
        << Setup([](const Workspace& w, RunLimits& limits) {
               limits.seconds = 30;
               const QByteArray file = xmlPacket(emojiFieldsXml, "<record No=\"1\"/>\n",
                                                 manyAttributes(200'000) + " a17=\"\"");
               return QStringList{"dump", w.write("repeated.xml", file)};
           })
        << 1 << "attribute a17 is given twice" << nothingToKeep;
    QTest::newRow("20 MB of chart full of NUL bytes")
        << Setup([](const Workspace& w, RunLimits& limits) {
               limits.seconds = 30;
               QByteArray chart = "h\n1;U+1F600;-;-;-;-;-;-;-;n\n";
               while (chart.size() < 20 * megabyte)
                   chart += QByteArray("1;U+1F600;-;-;-;-;-;-;-;n\n\0", 27);
               return QStringList{"check", "--chart", w.write("nul.csv", chart), "--pictures",
                                  w.path("pics")};
           })
        << 1 << "The chart holds a NUL character in line 4: a chart is plain text" << nothingToKeep;
    // This chart is large but sound, so it must be read in full within its memory. None of its
    // rows names a picture, which is why the picture folder need not exist.
    QTest::newRow("64 MB of chart") << Setup([](const Workspace& w, RunLimits& limits) {
        QByteArray chart = "h\n";
        while (chart.size() < 64 * megabyte)
            chart += "1;U+1F600;-;-;-;-;-;-;-;grinning face with smiling eyes\n";
        limits.dataBytes = chartMemory(chart.size());
        return QStringList{"check",      "--chart",      w.write("big.csv", chart + "end\n"),
                           "--pictures", w.path("pics"), "--vendor",
                           "Appl"};
    }) << 0 << "" << nothingToKeep;

    // Fonts: bounded before anything is drawn, every picture checked as check reads it, no
    // library's warning printed.
    const auto importWithFont = [](const Workspace& w, const QString& font, const QString& size) {
        QStringList arguments = {"import", w.write("emoji-test.txt", smallFontTestFile),
                                 "--font", "Twtr=" + font,
                                 "--out",  w.path("out")};
        if (!size.isEmpty()) arguments += {"--size", size};
        return arguments;
    };
    // At four bytes a pixel, 31,500 x 31,500 pixels would take almost 4 GB. With 512 MB allowed,
    // the size has to be worked out from the font's units before any picture is made.
    QTest::newRow("a COLR layer of 31,500 pixels a side, on every row")
        << Setup([importWithFont](const Workspace& w, RunLimits& limits) {
               limits.seconds = 10;
               limits.dataBytes = 512 * megabyte;
               return importWithFont(w, testing::testFont("big-layer.ttf"), {});
           })
        << 1 << "its layers cover 31,500 \u00d7 31,500 pixels" << nothingLeft;
    // The glyphs share their layers, so a small font can ask for 65,535 of them on each row. The
    // number is compared with the limit of 4,096 before the first layer is drawn.
    QTest::newRow("65,535 shared COLR layers on every row")
        << Setup([importWithFont](const Workspace& w, RunLimits& limits) {
               limits.seconds = 10;
               return importWithFont(w, testing::testFont("shared-layers.ttf"), {});
           })
        << 1 << "glyph 1: its 65,535 layers are more than the 4,096" << nothingLeft;
    QTest::newRow("a font's stored PNG of 65 MB on every row")
        << Setup([importWithFont](const Workspace& w, RunLimits& limits) {
               limits.seconds = 30;
               // The font is made in the setup, before the run starts, so the time it takes does
               // not count against the 30 seconds.
               testing::runPython({testing::sourcePath("tests/fonts/hostile_fonts.py"), "big-png",
                                   w.path("big-png.ttf")});
               return importWithFont(w, w.path("big-png.ttf"), {});
           })
        << 1
        << "glyph 1: The picture is larger than 67,108,864 bytes, the largest picture the "
           "program reads"
        << nothingLeft;
    // The header alone would pass here. The message comes from unpacking the pixel data, so a
    // stored picture must be decoded before it is accepted, even though its bytes are copied
    // unchanged.
    QTest::newRow("a font's PNG with a sound header over a broken IDAT")
        << Setup([importWithFont](const Workspace& w, RunLimits&) {
               return importWithFont(w, testing::testFont("broken-idat.ttf"), {});
           })
        << 1 << "\", glyph 1: IDAT: incorrect header check" << nothingLeft;
    QTest::newRow("a JPEG in a font's PNG graphic")
        << Setup([importWithFont](const Workspace& w, RunLimits&) {
               return importWithFont(w, testing::testFont("jpeg-as-png.ttf"), {});
           })
        << 1 << "\", glyph 1: The file being read is not a valid \"Portable Network Graphics\""
        << Afterwards([](const Workspace& w, const Run& run) {
               // Qt's image readers print warnings of their own under categories that begin with
               // "qt.". The program's message must be the only one the user sees.
               return !run.err.contains("qt.") && nothingLeft(w, run);
           });
    QTest::newRow("a font named with a terminal escape and 254 characters")
        << Setup([importWithFont](const Workspace& w, RunLimits&) {
               // The name has 4 + 246 + 4 = 254 characters, just under the 255 that common Linux
               // file systems allow. In the summary it is shortened to 200 characters after
               // escaping: 7, 92, the ellipsis, 96 and ".ttf".
               const QString name = "\x1B[2J" + QString(246, u'x') + ".ttf";
               QFile::copy(testing::testFont("strikes.ttf"), w.path(name));
               return importWithFont(w, w.path(name), {});
           })
        << 0
        << "Twtr from \\x1B[2J" + QString(92, u'x') + u'\u2026' + QString(96, u'x') +
               ".ttf (PNG bitmaps, 64 \u00d7 64): 2 pictures"
        << nothingToKeep;

    // Messages quote a little of what they name.
    QTest::newRow("a 1 MB field name") << Setup([](const Workspace& w, RunLimits&) {
        const QByteArray file =
            xmlPacket("<field name=\"" + QByteArray(megabyte, 'n') + "\" kind=\"Integer\"/>\n", "");
        return QStringList{"dump", w.write("long-name.xml", file)};
    }) << 1 << "bad field name" << nothingToKeep;
}

// The setup runs first, then the program, and the checks go from the general to the particular:
// that it ended, how it ended, what it said, and what it left behind.
void HostileInputTest::endsWithinBounds() {
    QFETCH(Setup, setup);
    QFETCH(int, exitCode);
    QFETCH(QString, message);
    QFETCH(Afterwards, afterwards);
    Workspace workspace;
    RunLimits limits;
    // This is only the default. It is set before the setup is called, so that a row can lower it.
    limits.seconds = 120;
    const QStringList arguments = setup(workspace, limits);
    // This has to follow the setup, which is where the limit is set. Zero turns the limit off.
    if (!memoryIsMeasurable) limits.dataBytes = 0;
    const Run run = batch(arguments, limits);
    // This comes first because the exit code of a run that was stopped from outside says nothing
    // about the program.
    QVERIFY2(run.finished, "it did not end within its time");
    const QString said = QString::fromUtf8(run.err.left(4000));
    QVERIFY2(run.exitCode == exitCode, qPrintable(said));
    QVERIFY2(said.contains(message), qPrintable(said));
    // Only refusals are measured. A successful run may print a longer summary.
    if (exitCode == 1) QVERIFY2(run.err.size() < 1000, "a message quoted too much");
    QVERIFY2(!holdsControls(run.err, "\t\n"), "a control character printed raw");
    QVERIFY(afterwards(workspace, run));
}

void HostileInputTest::readsDataPacketsFromPipes_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("binary") << "good.cds";
    QTest::newRow("xml") << "good.xml";
}

// The same bytes are read once from a file and once from a pipe, and the output must be equal.
// Neither "-" nor /dev/stdin has an ending, so the form must be told from the content, and a pipe
// cannot be read a second time for that.
void HostileInputTest::readsDataPacketsFromPipes() {
    QFETCH(QString, name);
    Workspace workspace;
    const QString file = goodPacket(workspace, name);
    const Run fromFile = batch({"dump", file});
    QCOMPARE(fromFile.exitCode, 0);
    RunLimits limits;
    limits.input = testing::readFile(file);
    for (const QString& stdinName : {QStringLiteral("-"), QStringLiteral("/dev/stdin")}) {
        const Run fromPipe = batch({"dump", stdinName}, limits);
        QCOMPARE(fromPipe.err, QByteArray());
        QCOMPARE(fromPipe.exitCode, 0);
        QCOMPARE(fromPipe.out, fromFile.out);
    }
}

// A link planted in the folder while extract runs is never written through, and the pictures
// that extract wrote before it met the link are taken back. The file comes through a named pipe,
// a record at a time, so that the link is planted between two pictures: once the first is
// written, where extract keeps its pictures until all are there.
void HostileInputTest::extractNeverWritesThroughALinkPlantedOnTheWay() {
    Workspace workspace;
    const QString kept = workspace.write("private/kept.txt", "mine");
    const QString fifo = makeFifo(workspace, "packet.cds");
    // The header promises two records but only the first is sent with it, so extract writes a
    // picture and then waits for the rest.
    const QByteArray first =
        binaryHeader(4, 2) + QByteArray("\x06\x01\x00\x00\x00\x01\x00\x00\x00p", 10);
    const QByteArray second("\x06\x02\x00\x00\x00\x01\x00\x00\x00q", 10);
    // The pipe is fed from a thread because batch() returns only when the program has ended, and
    // the program cannot end before it has been fed.
    std::thread feeder([&] {
        const QDeadlineTimer deadline(60'000);
        int pipe = -1;
        while (pipe < 0 && !deadline.hasExpired()) {
            // Without O_NONBLOCK the open would hang for good if extract never opened the pipe.
            // With it, the open fails until there is a reader, so it is tried again every 5 ms
            // until the deadline.
            pipe = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (pipe < 0) QThread::msleep(5);
        }
        if (pipe < 0) return;
        ::fcntl(pipe, F_SETFL, 0);
        // The pipe has been set back to blocking by now, so the writes wait for room instead of
        // failing.
        if (::write(pipe, first.constData(), size_t(first.size())) == first.size()) {
            const auto firstWritten = [&] {
                // The search takes in hidden files and subfolders, because the first picture does
                // not lie under its final name in "out" while the run goes on.
                QDirIterator written(workspace.path("out"), {"1.png"}, QDir::Files | QDir::Hidden,
                                     QDirIterator::Subdirectories);
                return written.hasNext();
            };
            while (!firstWritten() && !deadline.hasExpired())
                QThread::msleep(5);
            // The link must be there before the second record is sent. In the other order extract
            // could write 2.png before the link exists, and the test would prove nothing.
            QFile::link(kept, workspace.path("out/2.png"));
            [[maybe_unused]] const ssize_t written =
                ::write(pipe, second.constData(), size_t(second.size()));
        }
        ::close(pipe);
    });
    const Run run = batch({"extract", fifo, workspace.path("out")});
    // The thread is joined before the first check. A failing check returns from the function, and
    // destroying a thread that was not joined ends the whole program.
    feeder.join();
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.contains(
            "2.png\". Something of that name is there already, and only new files are written"),
        run.err.constData());
    QCOMPARE(testing::readFile(kept), QByteArray("mine"));
    QVERIFY(QFileInfo(workspace.path("out/2.png")).isSymLink());
    // The picture of the first record was written before the link was met. It must be gone, so
    // that a failed run does not leave half of its output.
    QVERIFY(!QFile::exists(workspace.path("out/1.png")));
}

// A font cut to half by another process while the import reads its list: the import read the
// font whole before, so no signal ends it, and it refuses what it took from the font, leaving
// nothing. The cut comes once the staged folder is there, so after the font was read.
void HostileInputTest::aFontCutWhileImportedLeavesNothing() {
    Workspace workspace;
    // The font is copied into the workspace because the test cuts it, and the other tests need the
    // original whole.
    const QString font =
        workspace.write("font.ttf", testing::readFile(testing::testFont("strikes.ttf")));
    // Its time of change well back, so that a cut in the clock's tick of the copy is seen.
    const timespec past[2] = {{0, UTIME_OMIT}, {1'000'000'000, 0}};
    QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(font).constData(), past, 0) == 0);
    // Rows of two code points each, all different, that take the import a while.
    QByteArray list;
    // 400 x 400 code points give 160,000 rows. The import must still be busy with them when the
    // cutter sees the staged folder.
    for (char32_t first = 0x1F300; first < 0x1F300 + 400; ++first) {
        for (char32_t second = 0x1F300; second < 0x1F300 + 400; ++second) {
            list += QByteArray::number(uint(first), 16) + ' ' +
                    QByteArray::number(uint(second), 16) + " ; fully-qualified # x E1.0 pair\n";
        }
    }
    const QString listPath = workspace.write("emoji-test.txt", list);
    // Hidden entries are listed too, so a staged folder that was left behind would show in the
    // comparison at the end.
    const QStringList before =
        QDir(workspace.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    // The flag tells whether the cut really happened. It is set in the cutter's thread and read by
    // the test.
    std::atomic<bool> cut = false;
    std::thread cutter([&] {
        const QDeadlineTimer deadline(60'000);
        while (!deadline.hasExpired()) {
            // This is the name of the staged folder for an output called "out". The pattern has to
            // follow the program: without a match the cutter waits for its 60 seconds and the
            // check of the flag fails.
            if (!QDir(workspace.root())
                     .entryList({".out.partial-*"}, QDir::Dirs | QDir::Hidden)
                     .isEmpty()) {
                // truncate shortens the same file in place, so a program that still had it open
                // would see the change. Replacing the file by a shorter one would leave the open
                // one as it was.
                cut = ::truncate(QFile::encodeName(font).constData(), QFileInfo(font).size() / 2) ==
                      0;
                return;
            }
            QThread::msleep(1);
        }
    });
    const Run run =
        batch({"import", listPath, "--font", "Goog=" + font, "--out", workspace.path("out")});
    // The join comes before the checks for the same reason as in the test above, and it makes the
    // flag final.
    cutter.join();
    // If the import ended before the cut, the remaining checks would say nothing about a font that
    // changes.
    QVERIFY(cut);
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("changed while it was read"), run.err.constData());
    // Only names are compared, so the font counts as unchanged here although it is now half as
    // long.
    QCOMPARE(
        QDir(workspace.root()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        before);
}

QTEST_GUILESS_MAIN(HostileInputTest)
#include "tst_hostile_input.moc"
