// Saving and loading 20,000 records with 16 KB pictures in both forms, beside writing and reading
// the same bytes as one plain file, SQLite storing and reading the same records in one
// transaction, and pugixml parsing and walking the XML file; and the memory that loading the XML
// file takes at its peak, beside a plain read loop and pugixml's load of the whole document.

#include "bench_data.h"
#include "core/emoji_fields.h"
#include "core/record_set.h"
#include "packet/packet_file.h"

#include <QFile>

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <pugixml.hpp>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <random>
#include <string>

using namespace zephrane;

namespace {

constexpr int recordCount = 20'000;
constexpr int pictureBytes = 16 * 1024;

void execute(sqlite3* db, const char* sql) {
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
}

void writeSqlite(const QByteArray& path, const std::vector<Record>& records);

struct Data {
    bench::Folder folder;
    RecordSet set = makeExportSet();
    QByteArray picture;

    Data() {
        std::mt19937 random(7);
        picture.resize(pictureBytes);
        for (char& byte : picture)
            byte = char(random());
        set.create();
        for (int number = 1; number <= recordCount; ++number) {
            set.insert();
            set.setFieldInteger(noField, number);
            set.setFieldText(codeField, u"U+1F600 U+200D");
            set.setFieldText(nameField, u"woman facepalming: medium skin tone");
            picture[0] = char(number);  // each record its own bytes, shared storage aside
            set.setFieldBytes(imageField, QByteArray(picture.constData(), picture.size()));
            set.post();
        }
        saveToFile(set, folder.path("packet.xml"));
        saveToFile(set, folder.path("packet.cds"));
        writeSqlite(folder.path("packet.sqlite").toUtf8(), set.storedRecords());
    }
};

Data& data() {
    static Data shared;
    return shared;
}

QString packetPath(int form) {
    return data().folder.path(form == 0 ? "packet.cds" : "packet.xml");
}

// Takes the last run's file away outside the timing, so that each save writes a new file and
// freeing the old one's pages is not counted.
void removeUntimed(benchmark::State& state, const QString& path) {
    state.PauseTiming();
    QFile::remove(path);
    state.ResumeTiming();
}

void label(benchmark::State& state, qint64 bytes) {
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * recordCount);
}

void BM_Save_Ours(benchmark::State& state) {
    const QString path = data().folder.path(state.range(0) == 0 ? "save.cds" : "save.xml");
    for (auto _ : state) {
        removeUntimed(state, path);
        saveToFile(data().set, path);
    }
    label(state, QFile(path).size());
    state.SetLabel(state.range(0) == 0 ? "binary" : "XML");
}

void BM_Load_Ours(benchmark::State& state) {
    const QString path = packetPath(int(state.range(0)));
    for (auto _ : state) {
        RecordSet viewer = makeViewerSet();
        loadFromFile(viewer, path);
        benchmark::DoNotOptimize(viewer.rowCount());
    }
    label(state, QFile(path).size());
    state.SetLabel(state.range(0) == 0 ? "binary" : "XML");
}

// The same bytes as the file of that form, as one plain file.
void BM_Save_Peer_PlainFile(benchmark::State& state) {
    QFile source(packetPath(int(state.range(0))));
    source.open(QIODevice::ReadOnly);
    const QByteArray bytes = source.readAll();
    const QString path = data().folder.path("plain.bin");
    for (auto _ : state) {
        removeUntimed(state, path);
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        file.close();
    }
    label(state, bytes.size());
}

void BM_Load_Peer_PlainFile(benchmark::State& state) {
    const QString path = packetPath(int(state.range(0)));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    label(state, QFile(path).size());
}

// The same records in one table, inserted in one transaction.
void writeSqlite(const QByteArray& path, const std::vector<Record>& records) {
    QFile::remove(QString::fromUtf8(path));
    sqlite3* db = nullptr;
    sqlite3_open(path.constData(), &db);
    execute(db, "CREATE TABLE emoji(no INTEGER, code TEXT, name TEXT, image BLOB)");
    execute(db, "BEGIN");
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO emoji VALUES(?, ?, ?, ?)", -1, &insert, nullptr);
    for (const Record& record : records) {
        sqlite3_bind_int(insert, 1, record[noField].integer());
        sqlite3_bind_text(insert, 2, record[codeField].bytes().constData(),
                          int(record[codeField].bytes().size()), SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, record[nameField].bytes().constData(),
                          int(record[nameField].bytes().size()), SQLITE_STATIC);
        sqlite3_bind_blob(insert, 4, record[imageField].bytes().constData(),
                          int(record[imageField].bytes().size()), SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    execute(db, "COMMIT");
    sqlite3_close(db);
}

void BM_Save_Peer_Sqlite(benchmark::State& state) {
    const QByteArray path = data().folder.path("save.sqlite").toUtf8();
    for (auto _ : state) {
        removeUntimed(state, QString::fromUtf8(path));
        writeSqlite(path, data().set.storedRecords());
    }
    label(state, QFile(QString::fromUtf8(path)).size());
}

void BM_Load_Peer_Sqlite(benchmark::State& state) {
    const QByteArray path = data().folder.path("packet.sqlite").toUtf8();
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open(path.constData(), &db);
        execute(db, "BEGIN");
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(db, "SELECT no, code, name, image FROM emoji", -1, &select, nullptr);
        std::vector<Record> records;
        while (sqlite3_step(select) == SQLITE_ROW) {
            auto bytes = [&](int column) {
                return Value::ofBytes(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(select, column)),
                               sqlite3_column_bytes(select, column)));
            };
            records.push_back(
                {Value::ofInteger(sqlite3_column_int(select, 0)), bytes(1), bytes(2), bytes(3)});
        }
        sqlite3_finalize(select);
        execute(db, "COMMIT");
        sqlite3_close(db);
        benchmark::DoNotOptimize(records);
    }
    label(state, QFile(QString::fromUtf8(path)).size());
}

// pugixml's parse of the XML file, then a walk over every record's attributes.
void BM_Load_Peer_PugixmlParseAndWalk(benchmark::State& state) {
    const QString path = packetPath(1);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        pugi::xml_document document;
        document.load_buffer(bytes.constData(), size_t(bytes.size()));
        size_t characters = 0;
        for (const pugi::xml_node record : document.child("datapacket").child("records").children())
            for (const pugi::xml_attribute attribute : record.attributes())
                characters += std::strlen(attribute.value());
        benchmark::DoNotOptimize(characters);
    }
    label(state, QFile(path).size());
}

// A figure of the process's own from /proc/self/status, in kilobytes.
qint64 statusKB(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(name + ":")) return std::stoll(line.substr(name.size() + 1));
    return 0;
}

// What `work` takes of memory at its peak beyond what the process held before, in megabytes:
// it runs in a child process whose highest resident size is first set back to its size.
template <typename Work>
double peakGrowthMB(Work work) {
    int ends[2];
    if (pipe(ends) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
        // The heap's free memory, resident from the runs before, would be taken again unseen.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const qint64 start = statusKB("VmRSS");
        work();
        const qint64 growth = statusKB("VmHWM") - start;
        if (write(ends[1], &growth, sizeof growth) != sizeof growth) _exit(1);
        _exit(0);
    }
    close(ends[1]);
    qint64 growth = 0;
    if (read(ends[0], &growth, sizeof growth) != sizeof growth) std::abort();
    close(ends[0]);
    waitpid(child, nullptr, 0);
    return double(growth) / 1024;
}

void reportPeak(benchmark::State& state, double megabytes) {
    state.counters["peak_MB"] = megabytes;
    state.counters["file_MB"] = double(QFile(packetPath(1)).size()) / (1 << 20);
}

// The file is made, or found, before the child starts: made there, it would count and be left.
void BM_LoadPeakMemory_Ours(benchmark::State& state) {
    const QString path = packetPath(1);
    for (auto _ : state) {
        reportPeak(state, peakGrowthMB([&] {
                       RecordSet viewer = makeViewerSet();
                       loadFromFile(viewer, path);
                       benchmark::DoNotOptimize(viewer.rowCount());
                   }));
    }
}

void BM_LoadPeakMemory_Peer_PlainReadLoop(benchmark::State& state) {
    const QString path = packetPath(1);
    for (auto _ : state) {
        reportPeak(state, peakGrowthMB([&] {
                       QFile file(path);
                       file.open(QIODevice::ReadOnly);
                       QByteArray block(1 << 20, Qt::Uninitialized);
                       while (file.read(block.data(), block.size()) > 0)
                           benchmark::DoNotOptimize(block.data());
                   }));
    }
}

void BM_LoadPeakMemory_Peer_PugixmlWholeDocument(benchmark::State& state) {
    const QString path = packetPath(1);
    for (auto _ : state) {
        reportPeak(state, peakGrowthMB([&] {
                       QFile file(path);
                       file.open(QIODevice::ReadOnly);
                       QByteArray bytes = file.readAll();
                       pugi::xml_document document;
                       document.load_buffer_inplace(bytes.data(), size_t(bytes.size()));
                       benchmark::DoNotOptimize(document.first_child());
                   }));
    }
}

}  // namespace

// Argument 0 is the binary form, 1 the XML form.
BENCHMARK(BM_Save_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Peer_PlainFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save_Peer_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Peer_PlainFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Peer_Sqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load_Peer_PugixmlParseAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPeakMemory_Ours)->Iterations(1);
BENCHMARK(BM_LoadPeakMemory_Peer_PlainReadLoop)->Iterations(1);
BENCHMARK(BM_LoadPeakMemory_Peer_PugixmlWholeDocument)->Iterations(1);
BENCHMARK_MAIN();
