// The recordings list of a big drive in the window: opening a folder of about 1,500 recordings
// and what the list does on the main thread afterwards (rebuilds, the length probe's flushes,
// tabs, favourites, calendar days, expanding a 60-clip recording, scrolling the table).
#include "FootageTree.h"
#include "support/BenchData.h"
#include "support/BenchWindow.h"

#include "app/NativeApp.h"
#include "browser/ClipTable.h"
#include "browser/MiniCalendar.h"
#include "browser/RecordingList.h"
#include "core/Core.h"
#include "core/FSDDays.h"
#include "core/ScanResult.h"
#include "kit/TabsFlow.h"
#include "kit/Theme.h"
#include "platform/HostClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {
constexpr int days = 90;
constexpr int drivesPerDay = 11;  // RecentClips drives of 1 to 5 minutes, 80 minutes apart
constexpr int eventsPerDay = 6;   // three Saved and three Sentry events of ten clips
constexpr int longDrive = 60;     // one more drive on the last day, of an hour
constexpr int dayDrive = 1440;    // and a day of RecentClips after them, as the scan benchmark's

// Ninety days of footage as the generator's stubs (the scan reads 12 bytes of each file):
// 90 x (11 drives + 6 events), an hour-long drive and a day-long one = 1,532 recordings, 9,690
// clips of six cameras. Written once into the bench data folder; a marker says the tree is whole.
QString tree() {
    return benchTree(QStringLiteral("list-tree"), [] {
               QList<FootageTree::Recording> recordings;
               FootageTree::Recording base;
               base.clip.stub = true;
               for (int d = 0; d < days; ++d) {
                   const QDateTime day(QDate(2024, 1, 1).addDays(d), QTime(6, 0));
                   for (int i = 0; i < drivesPerDay; ++i) {
                       FootageTree::Recording drive = base;
                       drive.start = day.addSecs(i * 80 * 60);
                       drive.clips = 1 + i % 5;
                       recordings << drive;
                   }
                   for (int e = 0; e < eventsPerDay; ++e) {
                       FootageTree::Recording event = base;
                       event.kind = e % 2 ? FootageTree::Kind::Sentry : FootageTree::Kind::Saved;
                       event.start = day.addSecs(30 * 60 + e * 130 * 60);
                       event.clips = 10;
                       recordings << event;
                   }
               }
               FootageTree::Recording hour = base;
               hour.start = QDateTime(QDate(2024, 1, 1).addDays(days - 1), QTime(22, 0));
               hour.clips = longDrive;
               recordings << hour;
               FootageTree::Recording allDay = base;
               allDay.start = QDateTime(QDate(2024, 1, 1).addDays(days), QTime(0, 0));
               allDay.clips = dayDrive;
               recordings << allDay;
               return recordings;
           }) +
           QStringLiteral("/TeslaCam");
}

// Runs the event loop until `done` or `limit` seconds, and returns the longest single pass
// of the loop in ms: the longest the window went without answering.
double spin(QApplication& qapp, const std::function<bool()>& done, double limit = 60) {
    double longest = 0;
    const double end = HostClock::now() + limit;
    while (!done() && HostClock::now() < end) {
        const double t = HostClock::now();
        qapp.processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, (HostClock::now() - t) * 1000);
    }
    return longest;
}

// The median ms of `runs` calls of `fn`, each followed by the event loop's pending work (views
// deleted, paints), which is counted with it; `undo`, when given, runs untimed after each.
double timed(QApplication& qapp, int runs, const std::function<void(int run)>& fn,
             const std::function<void()>& undo = {}) {
    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        const double t = HostClock::now();
        fn(run);
        qapp.sendPostedEvents();
        qapp.processEvents();
        ms.push_back((HostClock::now() - t) * 1000);
        if (undo) {
            undo();
            qapp.sendPostedEvents();
            qapp.processEvents();
        }
    }
    return median(ms);
}

void line(const char* what, double ms) { std::printf("  %-58s %8.2f ms\n", what, ms); }
}  // namespace

int main(int argc, char** argv) {
    // A settings store and support folder of its own: the window must not open the user's folder.
    QTemporaryDir home;
    privateWindowEnvironment(home);
    qputenv("ZENTREL_REDUCE_MOTION", "1");
    QApplication qapp(argc, argv);
    const QString root = tree();
    Core::shared().scan(root);  // warm

    Theme::registerFonts();
    NativeApp app;
    app.applicationDidFinishLaunching();
    spin(
        qapp, [] { return false; }, 0.5);

    const int runs = 7;
    std::printf("recordings list of a big drive (offscreen window, medians of %d runs)\n", runs);

    // Opening: the scan on its pool, then the result taken in on the main thread.
    const double t0 = HostClock::now();
    app.folders().openFolder(root);
    const double openBlock = spin(qapp, [&] { return !app.panel().rows().empty(); });
    const double openTotal = (HostClock::now() - t0) * 1000;
    const size_t recordings = app.panel().allEvents().size();
    size_t clips = 0;
    for (const EventRecord& r : app.panel().allEvents()) clips += r.clips.size();
    std::printf("  %zu recordings, %zu clips, %zu rows\n", recordings, clips, app.panel().rows().size());
    if (recordings != size_t(days * (drivesPerDay + eventsPerDay) + 2)) {
        std::printf("unexpected scan of %s\n", qPrintable(root));
        return 1;
    }
    line("open the folder: scan and list, from the call", openTotal);
    line("open the folder: longest main-thread pass", openBlock);
    spin(
        qapp, [] { return false; }, 1);

    // The rebuild and its parts.
    line("length probe started (the records copied for it)",
         timed(qapp, runs, [&](int) { app.panel().computeDurations(); }));
    spin(
        qapp, [] { return false; }, 2);  // the last probe finds no lengths in the stubs
    line("rebuildList (keeping the current recording)",
         timed(qapp, runs, [&](int) { app.panel().rebuildList(app.screen().currentEventID()); }));
    line("  tabs counted",
         timed(qapp, runs, [&](int) { RecordingList::tabs(app.panel().allEvents(), app.panel().filter()); }));
    line("  tab buttons replaced", timed(qapp, runs, [&](int) {
             RecordingList::fillTabs(*app.panel().tabsStack(),
                                     RecordingList::tabs(app.panel().allEvents(), app.panel().filter()),
                                     [](const QString&) {});
         }));
    line("  calendar counts", timed(qapp, runs, [&](int) {
             app.panel().calendar()->setDays(RecordingList::dayCounts(app.panel().allEvents(), app.panel().filter()));
         }));
    FSDDays days;
    days.start(app.panel().allEvents());  // as the list's scan, which has grouped these records already
    line("  days-with-FSD start (grouping unchanged)",
         timed(qapp, runs, [&](int) { days.start(app.panel().allEvents()); }));
    line("  rows built", timed(qapp, runs, [&](int) {
             RecordingList::rows(app.panel().allEvents(), app.panel().filter(), app.panel().calendar()->selected(), {},
                                 {});
         }));
    line("  table reloaded", timed(qapp, runs, [&](int) { app.panel().table()->reloadData(); }));
    int made = 0;
    for (int row = 0; row < app.panel().table()->numberOfRows(); ++row)
        made += app.panel().table()->rowView(row) != nullptr;
    std::printf("  row views made after a reload: %d of %d\n", made, app.panel().table()->numberOfRows());

    // The length probe's flushes, as the probe sends them: 25 recordings at a time.
    {
        std::vector<double> ms;
        for (size_t first = 0; first < recordings; first += DurationProbe::batchSize) {
            DurationProbe::Batch batch;
            for (size_t i = first; i < std::min(recordings, first + DurationProbe::batchSize); ++i)
                batch.push_back({i, 60.0 * double(app.panel().allEvents()[i].clips.size()),
                                 std::vector<double>(app.panel().allEvents()[i].clips.size(), 60.0)});
            const double t = HostClock::now();
            app.panel().durationsMeasured(batch);
            qapp.sendPostedEvents();
            ms.push_back((HostClock::now() - t) * 1000);
        }
        double sum = 0;
        for (double v : ms) sum += v;
        std::printf("  length flushes: %zu\n", ms.size());
        line("one flush of lengths (median)", median(ms));
        line("every flush together", sum);
    }

    // Tabs, favourites and calendar days.
    const QStringList tabs{"Sentry", "Saved", "Recent", "all"};
    const QString favId = app.panel().allEvents()[recordings / 2].id;
    line("tab switch", timed(qapp, 8, [&](int run) { app.panel().setFilter(tabs[run % tabs.size()]); }));
    line("  favourite stored alone", timed(qapp, 8, [&](int run) { RecordingList::storeFav(favId, run % 2 == 0); }));
    line("favourite toggled", timed(qapp, 8, [&](int run) { app.panel().setFav(favId, run % 2 == 0); }));
    app.panel().setFilter("all");
    const QString dayKey = app.panel().allEvents()[recordings / 3].date;
    line("calendar day picked and cleared", timed(qapp, 8, [&](int run) {
             if (run % 2 == 0)
                 app.panel().calendar()->select({dayKey});
             else
                 app.panel().calendar()->clearSelection();
         }));

    // Expanding the hour-long drive, then one of its clips, and the day-long one.
    auto withClips = [&](int n) {
        return std::find_if(app.panel().allEvents().begin(), app.panel().allEvents().end(),
                            [n](const EventRecord& r) { return r.clips.size() == size_t(n); })
            ->id;
    };
    const QString hour = withClips(longDrive), allDay = withClips(dayDrive);
    auto expand = [&](const QString& id) { return [&app, id](int) { app.panel().toggleExpand(id); }; };
    auto fold = [&](const QString& id) { return [&app, id] { app.panel().toggleExpand(id); }; };
    line("60-clip recording expanded", timed(qapp, runs, expand(hour), fold(hour)));
    app.panel().toggleExpand(hour);
    const QString key = clipKey(hour, 0);
    line("  one of its clips expanded to its cameras",
         timed(
             qapp, runs, [&](int) { app.panel().toggleClip(key); }, [&] { app.panel().toggleClip(key); }));
    app.panel().toggleExpand(hour);
    line("1440-clip recording expanded", timed(qapp, runs, expand(allDay), fold(allDay)));
    app.panel().toggleExpand(allDay);
    line("  rebuildList while it is expanded",
         timed(qapp, runs, [&](int) { app.panel().rebuildList(app.screen().currentEventID()); }));
    app.panel().toggleExpand(allDay);

    // Scrolling the table: views are made as rows come into view.
    QScrollBar* bar = app.panel().listScroll()->verticalScrollBar();
    line("table scrolled to its end and back", timed(qapp, runs, [&](int) {
             bar->setValue(bar->maximum());
             qapp.processEvents();
             bar->setValue(0);
         }));
    line("table scrolled one page", timed(qapp, runs, [&](int run) { bar->setValue((run + 1) * bar->pageStep()); }));
    made = 0;
    for (int row = 0; row < app.panel().table()->numberOfRows(); ++row)
        made += app.panel().table()->rowView(row) != nullptr;
    std::printf("  row views made after scrolling: %d of %d\n", made, app.panel().table()->numberOfRows());

    // Self-driving found in every other recording, one report at a time as the scan sends them.
    {
        QSet<QString> found, events;
        const double t = HostClock::now();
        for (size_t i = 0; i < recordings; i += 2) {
            found.insert(app.panel().allEvents()[i].date);
            events.insert(app.panel().allEvents()[i].id);
            app.panel().fsdChanged(found, events);
        }
        qapp.processEvents();
        line("self-driving reports for every other recording, together", (HostClock::now() - t) * 1000);
    }
    line("refresh tick with nothing shown", timed(qapp, runs, [&](int) { app.refresh(); }));
    return 0;
}
