/*
 * Checks settings, environment, paths, number text, queues and notifications by their visible
 * results. The settings tests write through one store and read back through another on the same
 * path, so a value counts once it has reached the file. The queue and notification tests hand work
 * over and then spin the event loop on the test's own thread, which posted calls need in order to
 * run. Environment variables belong to the whole process, so the tests that set them unset them at
 * the end.
 */
#include "platform/Defaults.h"
#include "platform/Env.h"
#include "platform/HostClock.h"
#include "platform/Notify.h"
#include "platform/Paths.h"
#include "platform/Queue.h"
#include "platform/Text.h"
#include "support/EventLoop.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>

// The first store leaves its scope without a flush, so its destruction has to leave the values in
// the file before the second store opens it. The folder "sub" does not exist yet, and the store
// has to make it.
TEST(Defaults, KeepsTypesAcrossReload) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/sub/defaults.json";
    {
        Defaults d(path);
        d.set("flag", true);
        d.set("count", 3.0);
        d.set("name", "3");
        d.set("list", QJsonArray{"a", "b"});
        // The length is given because the bytes start with a NUL, where a plain C string would end
        // and give an empty array.
        d.setData("logo", QByteArray("\x00\x01\xff", 3));
        d.set("dict", QJsonObject{{"k", 1}});
    }
    Defaults d(path);
    EXPECT_EQ(d.boolean("flag"), true);
    EXPECT_EQ(d.number("flag"), std::nullopt);  // a bool stays a bool
    EXPECT_EQ(d.number("count"), 3.0);
    EXPECT_EQ(d.string("count"), std::nullopt);
    EXPECT_EQ(d.string("name"), QString("3"));
    EXPECT_EQ(d.stringList("list"), QStringList({"a", "b"}));
    EXPECT_EQ(d.data("logo"), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(d.dictionary("logo"), std::nullopt);  // data is not a dictionary
    EXPECT_EQ(d.dictionary("dict")->value("k").toInt(), 1);
    EXPECT_FALSE(d.has("missing"));
    EXPECT_EQ(d.string("missing", "fb"), "fb");
    d.remove("flag");
    // This store is still alive when the next line opens another on the same file, so the removal
    // has to be flushed first.
    ASSERT_TRUE(d.flush());
    EXPECT_FALSE(Defaults(path).has("flag"));
}

TEST(Defaults, BrokenFileReadsEmptyAndIsKeptAside) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/defaults.json";
    // Twice: a second broken file must not replace the copy of the first.
    for (const QByteArray& bytes : {QByteArray("{\"edit:a\": [1, 2"), QByteArray("[1e400]")}) {
        // In the second round the path holds the good file saved by the first; opening it
        // write-only truncates that, so the store again finds only broken bytes.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        Defaults d(path);
        EXPECT_FALSE(d.has("x"));
        d.set("x", 1.0);
        ASSERT_TRUE(d.flush());
        EXPECT_EQ(Defaults(path).number("x"), 1.0);
    }
    QStringList kept;
    for (const QFileInfo& copy : QDir(dir.path()).entryInfoList({"defaults-broken-*.json"})) {
        QFile f(copy.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        kept << QString::fromUtf8(f.readAll());
    }
    // Copies are listed by file name, which says nothing about the round they came from. Sorting
    // by content fixes the order: "[" comes before "{".
    kept.sort();
    EXPECT_EQ(kept, QStringList({"[1e400]", "{\"edit:a\": [1, 2"}));
}

// Four threads share one store and set 25 keys each. The 100 keys are all different, so a missing
// one means a lost change and not an overwritten one.
TEST(Defaults, ConcurrentWritersLoseNothing) {
    QTemporaryDir dir;
    Defaults d(dir.path() + "/defaults.json");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&d, t] {
            for (int i = 0; i < 25; ++i) d.set(QString("k%1-%2").arg(t).arg(i), i);
        });
    for (auto& th : threads) th.join();
    ASSERT_TRUE(d.flush());
    Defaults reread(d.path());
    for (int t = 0; t < 4; ++t)
        for (int i = 0; i < 25; ++i) EXPECT_EQ(reread.number(QString("k%1-%2").arg(t).arg(i)), double(i));
}

TEST(Env, TellsUnsetFromEmpty) {
    unsetenv("ZT_TEST_ENV");
    EXPECT_FALSE(Env::get("ZT_TEST_ENV"));
    setenv("ZT_TEST_ENV", "", 1);
    // An unset variable would give an empty optional, which never equals a string, so this also
    // proves that a value is there.
    EXPECT_EQ(Env::get("ZT_TEST_ENV"), QString());
    EXPECT_FALSE(Env::nonEmpty("ZT_TEST_ENV"));
    unsetenv("ZT_TEST_ENV");
}

TEST(Paths, EmptySupportVariableCountsAsUnset) {
    setenv("ZENTREL_SUPPORT", "/tmp/zs", 1);
    EXPECT_EQ(Paths::support(), "/tmp/zs");
    setenv("ZENTREL_SUPPORT", "", 1);
    EXPECT_EQ(Paths::support(), QDir::homePath() + "/.local/share/Zentrel");
    unsetenv("ZENTREL_SUPPORT");
}

TEST(Text, ShortestRoundTripAndParsing) {
    // The two texts differ for whole numbers, where real adds ".0": 0 gives "0" and "0.0". With an
    // exponent nothing is added, so 1e21 reads "1e+21" in both.
    struct Case { double v; const char* shortest; const char* real; };
    for (const Case& c : {Case{12.5, "12.5", "12.5"}, Case{0.0, "0", "0.0"}, Case{0.1, "0.1", "0.1"},
                          Case{-3.0, "-3", "-3.0"}, Case{1e21, "1e+21", "1e+21"},
                          Case{37.776543210987654, "37.776543210987654", "37.776543210987654"}}) {
        EXPECT_EQ(Text::shortest(c.v), c.shortest);
        EXPECT_EQ(Text::real(c.v), c.real);
    }
    // Fixed decimals as printf writes them: halves exactly halfway go to the even digit.
    EXPECT_EQ(Text::fixed(12.25, 1), "12.2");
    // 12.75 is exact in binary and so a true tie: 7 is odd and goes up to 8, while the tie of
    // 12.25 stays at the even 2.
    EXPECT_EQ(Text::fixed(12.75, 1), "12.8");
    EXPECT_EQ(Text::fixed(0.15, 1), "0.1");  // just below 0.15 in binary
    EXPECT_EQ(Text::fixed(-3, 2), "-3.00");
    EXPECT_EQ(Text::parseReal("1.5"), 1.5);
    EXPECT_EQ(Text::parseReal("+2"), 2.0);
    EXPECT_FALSE(Text::parseReal(" 1"));
    EXPECT_FALSE(Text::parseReal("1x"));
    EXPECT_FALSE(Text::parseReal(""));
}

TEST(Text, FileSizes) {
    // Units step by 1000, and the rounded value picks the unit: 999,999 bytes would round to 1000
    // KB and so reads "1 MB". MB show up to one decimal and GB up to two, without trailing zeros:
    // 1,999,999,999 gives "2 GB", not "2.00 GB".
    struct Case { qint64 bytes; const char* text; };
    for (const Case& c : {Case{0, "0 bytes"}, Case{1, "1 byte"}, Case{999, "999 bytes"}, Case{1000, "1 KB"},
                          Case{12'499, "12 KB"}, Case{999'999, "1 MB"}, Case{4'560'000, "4.6 MB"},
                          Case{20'000'000, "20 MB"}, Case{1'250'000'000, "1.25 GB"}, Case{1'999'999'999, "2 GB"},
                          Case{3'000'000'000'000, "3 TB"}})
        EXPECT_EQ(Text::fileSize(c.bytes), c.text) << c.bytes;
}

TEST(Queue, MainAfterAndGlobal) {
    std::atomic<int> ran{0};
    Queue::global(Queue::Quality::utility, [&] {
        Queue::main([&] {
            EXPECT_TRUE(Queue::isMainThread());
            ran = 1;
        });
    });
    // The inner block needs the main thread's event loop, so the test must spin here and not just
    // block. It also keeps ran alive until that block has used it.
    EXPECT_TRUE(spinUntil([&] { return ran == 1; }));

    bool fired = false;
    auto* context = new QObject;
    Queue::after(0.01, context, [&] { fired = true; });
    delete context;  // a destroyed context cancels the call
    spinFor(0.05);  // a negative check: past its time, it has not run
    EXPECT_FALSE(fired);
    // The same call with a living context does fire, which shows that the check above passed
    // because of the deletion.
    QObject alive;
    Queue::after(0.01, &alive, [&] { fired = true; });
    EXPECT_TRUE(spinUntil([&] { return fired; }));
}

// Waits of a few seconds are never cut short (a coarse timer may fire up to 5 % early).
TEST(Queue, AfterNeverFiresEarly) {
    QObject context;
    std::vector<double> early;
    int fired = 0;
    // Taken before the six waits are started, so the time measured for each includes its whole
    // wait. Firing 5 % early would be 0.1 s off at 2 s.
    const double start = HostClock::now();
    for (double seconds : {2.0, 2.2, 2.4, 2.6, 2.8, 3.0}) {
        Queue::after(seconds, &context, [&, seconds] {
            ++fired;
            if (HostClock::now() - start < seconds) early.push_back(seconds);
        });
    }
    ASSERT_TRUE(spinUntil([&] { return fired == 6; }, 30));
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(early.empty()) << early.size() << " fired early, the first " << early.front() << " s";
}

TEST(Queue, SerialRunsInOrderAndSyncWaits) {
    std::vector<int> order;
    {
        // The vector has no lock: the queue's jobs write it, and the test reads it inside a sync
        // or after the queue is gone. It is declared outside the block to outlive the jobs.
        Queue::Serial q("zt.test");
        for (int i = 0; i < 50; ++i) q.async([&order, i] { order.push_back(i); });
        int seen = -1;
        q.sync([&] {
            seen = int(order.size());
            q.sync([] {});  // a nested sync on the queue's own thread runs inline
        });
        EXPECT_EQ(seen, 50);
        q.async([&order] { order.push_back(99); });
    }  // destruction drains the queue
    ASSERT_EQ(order.size(), 51u);
    EXPECT_EQ(order.back(), 99);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(order[i], i);
}

TEST(Queue, OperationsRunAtMostTheirWidthAtOnce) {
    std::atomic<int> running{0}, most{0}, done{0};
    {
        Queue::Operations q("zt.test.ops", 3);
        for (int i = 0; i < 12; ++i) {
            q.add([&] {
                const int now = ++running;
                // Raises the high-water mark without a lock. A failed exchange reloads seen: with
                // now 3 and seen 2, if another job stores 3 first, seen becomes 3 and the loop
                // ends.
                for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) {}
                // Holding each job for 20 ms makes them overlap, so a queue running more than
                // three at once would show.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                --running;
                ++done;
            });
        }
    }  // destruction waits for every job
    EXPECT_EQ(done, 12);
    EXPECT_LE(most, 3);
    EXPECT_GE(most, 1);
}

TEST(Notify, DeliversToLiveObserversOnly) {
    int calls = 0;
    auto* owner = new QObject;
    Notify::observe("ztTest", owner, [&] { ++calls; });
    std::thread([] { Notify::post("ztTest"); }).join();
    Notify::post("ztOther");
    EXPECT_TRUE(spinUntil([&] { return calls == 1; }));
    delete owner;
    Notify::post("ztTest");
    // Gives a call wrongly queued for the deleted owner its chance to run before the count is
    // checked.
    spinPosted();
    EXPECT_EQ(calls, 1);
}
