// Work split over cores: every index or batch done once, the failure told that one thread would
// tell, a stopped job stopping it, and new files staged until whole.

#include "core/error.h"
#include "core/job_control.h"
#include "core/new_file.h"
#include "core/parallel_work.h"
#include "core/staged_folder.h"
#include "fixtures.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

using namespace zephrane;

namespace {

// Hidden and System are asked for so that dot-named leftovers, links that lead nowhere and other
// special entries are listed too; without them a forgotten staging entry would go unseen. The list
// comes sorted by name, so callers can compare it with a fixed list.
QStringList entriesOf(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

}  // namespace

class ParallelWorkTest : public QObject {
    Q_OBJECT

  private slots:
    void parallelForDoesEachIndexOnce_data();
    void parallelForDoesEachIndexOnce();
    void parallelForRethrowsTheLowestFailure();
    void aStoppedJobStopsTheWork();
    void helpersWorkForTheCallersJob();
    void orderedWorkTakesEachPieceBackInOrder_data();
    void orderedWorkTakesEachPieceBackInOrder();
    void orderedWorkRethrowsTheEarliestFailure();
    void stagedFolderAppearsWhole_data();
    void stagedFolderAppearsWhole();
    void filesMovedIntoAFolderAreAllOrNothing();
};

void ParallelWorkTest::parallelForDoesEachIndexOnce_data() {
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("fewer than the cores") << 2;
    QTest::newRow("many") << 100'000;
}

void ParallelWorkTest::parallelForDoesEachIndexOnce() {
    QFETCH(int, count);
    // The counters start at zero. Atomics cannot be moved, so the vector gets its full size here
    // and is never grown. With a count of 0 it is empty, and a single call of the work would
    // already reach past its end.
    std::vector<std::atomic<int>> done(static_cast<size_t>(count));
    // Each index has a counter of its own, so an index left out shows as 0 and one done twice as
    // 2, whichever threads took them.
    parallelFor(count, [&](qsizetype index) { ++done[size_t(index)]; });
    for (int index = 0; index < count; ++index)
        QCOMPARE(done[size_t(index)].load(), 1);
}

// However the indexes are shared out, the failure told is the lowest index's, and no index past
// the first failure seen is started afterwards.
void ParallelWorkTest::parallelForRethrowsTheLowestFailure() {
    // How the threads interleave differs from run to run, so one passing round would prove little.
    for (int round = 0; round < 20; ++round) {
        const QString failure = testing::failureOf([] {
            parallelFor(10'000, [](qsizetype index) {
                // Ten indexes fail: 999, 1999 and so on up to 9999. A thread may well reach 1999
                // before another reaches 999, yet "999" must be the failure told.
                if (index % 1000 == 999) throw Error(QString::number(index));
            });
        });
        QCOMPARE(failure, QStringLiteral("999"));
    }
}

void ParallelWorkTest::aStoppedJobStopsTheWork() {
    testing::RecordedJob job;
    const JobScope scope(job);
    std::atomic<qsizetype> done = 0;
    QVERIFY_THROWS_EXCEPTION(Cancelled, parallelFor(1'000'000, [&](qsizetype) {
                                 // The atomic increment gives each value to one call alone, so the
                                 // stop is asked for exactly once, by the call that makes it 100.
                                 if (++done == 100) job.requestStop();
                             }));
    // No exact number can be asked for: other threads may finish indexes they had begun when the
    // stop came.
    QVERIFY(done < 1'000'000);
    done = 0;
    // The job is still stopped from the first half, so this stream meets the stop before its first
    // piece. The Cancelled may come out of add or finish; either way no piece may have run, and
    // done stays 0.
    OrderedWork stream(1, 4);
    QVERIFY_THROWS_EXCEPTION(Cancelled, {
        for (int piece = 0; piece < 100'000; ++piece)
            stream.add([&] { ++done; }, {}, 1);
        stream.finish();
    });
    QCOMPARE(done.load(), 0);
}

// What the helpers tell reaches the caller's job.
void ParallelWorkTest::helpersWorkForTheCallersJob() {
    testing::RecordedJob job;
    const JobScope scope(job);
    std::mutex mutex;
    // A set keeps one entry for each distinct job, so a helper that saw a job of its own would add
    // a second entry and fail the comparison below.
    std::set<JobControl*> jobs;
    parallelFor(64, [&](qsizetype) {
        const std::lock_guard lock(mutex);
        jobs.insert(&JobControl::current());
    });
    QCOMPARE(jobs, std::set<JobControl*>{&job});
}

void ParallelWorkTest::orderedWorkTakesEachPieceBackInOrder_data() {
    QTest::addColumn<int>("maxPending");
    // The 5000 pieces are each handed over with a 1, so together they stay far below the bound of
    // 100'000 but pass 8 almost at once.
    QTest::newRow("a small bound: the handing thread does pieces too") << 8;
    QTest::newRow("a large bound") << 100'000;
}

// Each piece is done once, on whatever thread, and taken back on the handing thread in the
// order handed over.
void ParallelWorkTest::orderedWorkTakesEachPieceBackInOrder() {
    QFETCH(int, maxPending);
    std::vector<std::atomic<int>> done(5000);
    // Unlike done, this needs no atomics or lock, because the take-back step runs on the handing
    // thread alone; takenHere checks that very rule.
    std::vector<size_t> taken;
    const QThread* handing = QThread::currentThread();
    bool takenHere = true;
    {
        // The stream lives in a block of its own, inside the life of everything its pieces refer
        // to, and is gone before the results are read.
        OrderedWork stream(maxPending, 4);
        for (size_t piece = 0; piece < done.size(); ++piece) {
            // The piece number is captured by value: the loop has moved on by the time another
            // thread runs this.
            stream.add([&done, piece] { ++done[piece]; },
                       [&, piece] {
                           taken.push_back(piece);
                           takenHere &= QThread::currentThread() == handing;
                       },
                       1);
        }
        // Pieces still pending after the last add are taken back here, so the count of taken
        // pieces is complete only after this call.
        stream.finish();
    }
    for (const std::atomic<int>& piece : done)
        QCOMPARE(piece.load(), 1);
    QCOMPARE(taken.size(), done.size());
    QVERIFY(std::is_sorted(taken.begin(), taken.end()));
    QVERIFY(takenHere);
}

void ParallelWorkTest::orderedWorkRethrowsTheEarliestFailure() {
    for (int round = 0; round < 20; ++round) {
        int takenBack = 0;
        const QString failure = testing::failureOf([&] {
            // The stream is local to the lambda, so the failure destroys it on the way out and
            // takenBack is read only afterwards.
            OrderedWork stream(1000, 4);
            for (int piece = 0; piece < 2000; ++piece) {
                stream.add(
                    [piece] {
                        // Pieces 50, 150 and so on up to 1950 fail, twenty in all, and several may
                        // have failed before piece 50 is taken back.
                        if (piece % 100 == 50) throw Error(QString::number(piece));
                    },
                    [&] { ++takenBack; }, 1);
            }
            stream.finish();
        });
        QCOMPARE(failure, QStringLiteral("50"));
        // Pieces 0 to 49 come before the failure and are taken back, which makes 50. Neither the
        // failed piece nor a later one is, even if its work was done.
        QCOMPARE(takenBack, 50);
    }
}

void ParallelWorkTest::stagedFolderAppearsWhole_data() {
    QTest::addColumn<bool>("placed");
    QTest::newRow("placed") << true;
    QTest::newRow("abandoned") << false;
}

// Nothing is at the place until the folder is placed; an abandoned folder leaves nothing, its
// folders inside and a link among them included.
void ParallelWorkTest::stagedFolderAppearsWhole() {
    QFETCH(bool, placed);
    testing::Workspace workspace;
    const QString kept = workspace.write("kept.txt", "mine");
    const QString out = workspace.path("out");
    {
        StagedFolder folder(out, StagedFolder::Place::NewFolder);
        folder.addFile(QStringLiteral("a.png"), "a");
        // Working from the descriptor puts the entries straight into the staged folder, wherever
        // it lies for now.
        QVERIFY(::mkdirat(folder.descriptor(), "Goog", 0777) == 0);
        // The link points to kept.txt outside the staged folder. Clearing up must remove the link
        // itself and not follow it, which the later read of kept.txt proves.
        QVERIFY(::symlinkat(QFile::encodeName(kept).constData(), folder.descriptor(),
                            "Goog/link") == 0);
        QVERIFY(!QFileInfo::exists(out));
        // Without this call the end of the block discards the folder and all it holds.
        if (placed) folder.place();
    }
    QCOMPARE(entriesOf(workspace.root()),
             placed ? (QStringList{"kept.txt", "out"}) : QStringList{"kept.txt"});
    QCOMPARE(testing::readFile(kept), QByteArray("mine"));
    if (placed) QCOMPARE(testing::readFile(workspace.path("out/a.png")), QByteArray("a"));
    // The constructor itself refuses a place that is taken, be it by a folder (out, when placed)
    // or by a plain file (kept.txt).
    QVERIFY_THROWS_EXCEPTION(Error,
                             StagedFolder(placed ? out : kept, StagedFolder::Place::NewFolder));
}

// Files moved into a folder that is there go in all or none: a name taken meanwhile moves the
// earlier ones back out, and the folder is as it was.
void ParallelWorkTest::filesMovedIntoAFolderAreAllOrNothing() {
    testing::Workspace workspace;
    const QString out = workspace.path("out");
    workspace.write("out/mine.txt", "mine");
    {
        StagedFolder folder(out, StagedFolder::Place::IntoFolder);
        folder.addFile(QStringLiteral("1.png"), "1");
        folder.addFile(QStringLiteral("2.png"), "2");
        // A name that is already in the folder is refused as soon as it is added, and the two
        // files added before stay staged.
        QVERIFY_THROWS_EXCEPTION(NewFile::NameTaken,
                                 folder.addFile(QStringLiteral("mine.txt"), "x"));
        // This name was free when 2.png was added, so only place() can meet the clash.
        workspace.write("out/2.png", "planted");
        QVERIFY_THROWS_EXCEPTION(NewFile::NameTaken, folder.place());
    }
    // 1.png is not here although its own name was free, and the planted 2.png keeps its bytes.
    QCOMPARE(entriesOf(out), (QStringList{"2.png", "mine.txt"}));
    QCOMPARE(testing::readFile(workspace.path("out/2.png")), QByteArray("planted"));
    {
        // A second try with 1.png goes through, so the failed one left nothing behind that holds
        // the name.
        StagedFolder folder(out, StagedFolder::Place::IntoFolder);
        folder.addFile(QStringLiteral("1.png"), "1");
        folder.place();
    }
    QCOMPARE(entriesOf(out), (QStringList{"1.png", "2.png", "mine.txt"}));
}

QTEST_GUILESS_MAIN(ParallelWorkTest)
#include "tst_parallel_work.moc"
