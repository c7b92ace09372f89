/*
 * Turns environment variables into timed calls on the app's own parts, so a demo or a test state
 * is reached through the same operations the window uses. The demos report back through files that
 * a script can read, while the hooks act on the window or print to stderr. Delayed steps go
 * through after(), which ties them to this object. A demo that has to wait chains its steps: the
 * motion demo polls again until there are marks, and the day demo starts its camera presses only
 * once the recording has had time to open.
 */
#include "app/DevSwitches.h"

#include "app/NativeApp.h"
#include "browser/MiniCalendar.h"
#include "platform/CheckedFile.h"
#include "platform/Env.h"
#include "platform/Queue.h"
#include "platform/Text.h"
#include "edit/TimelineView.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>

namespace {
// A developer's report: the whole file replaced; a failure is ignored.
void writeReport(const QString& path, const QString& text) { CheckedFile::write(path, text.toUtf8()); }

// An unset variable holds no value and so equals no text, not even an empty one.
bool is(const std::optional<QString>& value, const char* text) { return value == QLatin1String(text); }
}  // namespace

DevSwitches::DevSwitches(NativeApp& app) : app_(app) {}

void DevSwitches::after(double seconds, std::function<void()> step) { Queue::after(seconds, this, std::move(step)); }

void DevSwitches::startDemos() {
    if (const auto frame = Env::get("ZENTREL_DEMO_FRAME")) placeForDemo(*frame);
    if (const auto motion = Env::get("ZENTREL_DEMO_MOTION")) runMotionDemo(*motion);
    if (const auto day = Env::get("ZENTREL_DEMO_DAY")) after(6, [this, day = *day] { demoDay(day); });
}

// Pieces that don't parse are dropped before counting, so "1600,x,900" still gives 1600 x 900,
// while three numbers fall back to the default. Fractions are cut off, not rounded.
QSize DevSwitches::demoSize(const std::optional<QString>& value) {
    std::vector<double> numbers;
    for (const QString& piece : value.value_or(QString()).split(u',', Qt::SkipEmptyParts))
        if (const auto n = Text::parseReal(piece)) numbers.push_back(*n);
    if (numbers.size() != 2) return {1300, 820};
    return {int(numbers[0]), int(numbers[1])};
}

void DevSwitches::placeForDemo(const QString& path) {
    const std::optional<QRect> content = app_.chrome().placeForDemo(demoSize(Env::get("ZENTREL_DEMO_SIZE")));
    if (!content) return;
    writeReport(path, QStringLiteral("%1,%2,%3,%4").arg(content->x()).arg(content->y()).arg(content->width()).arg(content->height()));
}

void DevSwitches::runMotionDemo(const QString& path) {
    polls_ = 0;
    pollMotion(path);
}

// Each call is one poll and queues the next one itself, so returning without after() is what ends
// the chain.
void DevSwitches::pollMotion(const QString& path) {
    ++polls_;
    const std::vector<MotionModel::Mark> marks = app_.motion().model().marks();
    if (!marks.empty()) {
        writeReport(path, QStringLiteral("%1 marks").arg(marks.size()));
        app_.chrome().bringToFront();
        // The mark is copied into the step, so the jump doesn't depend on the model still holding
        // the same marks 3.5 s later. The second jump comes 5 s after the first.
        after(3.5, [this, mark = marks[0]] { app_.screen().jumpTo({mark.t, mark.cam}); });
        if (marks.size() >= 2) after(8.5, [this, mark = marks[1]] { app_.screen().jumpTo({mark.t, mark.cam}); });
        return;
    }
    // The first poll runs at once and the others 0.5 s apart, so the 240th comes about 119.5 s
    // after the start.
    if (polls_ >= 240) {
        writeReport(path, QStringLiteral("none"));
        return;
    }
    after(0.5, [this, path] { pollMotion(path); });
}

std::vector<DevSwitches::Press> DevSwitches::demoCuts(const QString& value) {
    std::vector<Press> presses;
    for (const QString& piece : value.split(u',', Qt::SkipEmptyParts)) {
        // Only the first colon splits, so a later one would belong to the label. In "4:Back" the
        // colon is at 1, which gives "4" and "Back".
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0) continue;
        const std::optional<double> seconds = Text::parseReal(piece.left(colon));
        const QString label = piece.mid(colon + 1);
        const auto camera = std::find_if(Cameras::allCases.begin(), Cameras::allCases.end(),
                                         [&](Camera c) { return Cameras::label(c) == label; });
        if (seconds && camera != Cameras::allCases.end()) presses.push_back({*seconds, *camera});
    }
    return presses;
}

void DevSwitches::demoDay(const QString& day) {
    // The day is selected before the recording is looked up, and the first recording whose time
    // text matches exactly is taken.
    app_.panel().calendar()->select({day});
    double wait = 0;
    if (const auto time = Env::get("ZENTREL_DEMO_EVENT")) {
        const std::vector<EventRecord>& events = app_.panel().allEvents();
        const auto event = std::find_if(events.begin(), events.end(), [&](const EventRecord& e) { return e.time == *time; });
        if (event != events.end()) {
            app_.load(*event);
            wait = 6;
        }
    }
    // The wait stays 0 when no recording was opened. Otherwise the demo starts at 6 s, this step
    // runs at 12 s, and a cut "4:Back" is pressed at about 16 s.
    after(wait, [this] {
        if (Env::get("ZENTREL_DEMO_EDIT") == QStringLiteral("1")) app_.edit().setEdit(true);
        // Edit mode is set first because a press outside it only changes the camera shown.
        // Negative times are raised to 0.
        for (const Press& press : demoCuts(Env::get("ZENTREL_DEMO_CUTS").value_or(QString())))
            after(std::max(0.0, press.seconds), [this, camera = press.camera] { app_.edit().pressCamera(camera); });
    });
}

void DevSwitches::scheduleHooks() {
    // Each hook runs once, `seconds` after launch.
    auto at = [this](double seconds, std::function<void(NativeApp&)> hook) {
        after(seconds, [this, hook = std::move(hook)] { hook(app_); });
    };
    if (is(Env::get("ZENTREL_EDIT"), "1")) at(7, [](NativeApp& a) { a.edit().setEdit(true); });

    const std::optional<QString> sheet = Env::get("ZENTREL_SHEET");
    if (is(sheet, "settings"))
        at(4, [](NativeApp& a) { a.sheets().openSettings(); });
    else if (is(sheet, "1") || is(sheet, "2"))
        at(11, [](NativeApp& a) { a.openExport(); });

    const std::optional<QString> test = Env::get("ZENTREL_TEST");
    if (is(test, "cut")) {
        at(10, [](NativeApp& a) {
            EditSession& edit = a.edit();
            edit.setEdit(true);
            edit.setSel(TimeRange{60, 120});
            edit.removeSel();
            // Keeping 200 to 330 replaces the whole cut list, so the cut from 60 to 120 is not
            // carried over as a cut of its own. The two operations still make two history steps.
            edit.setSel(TimeRange{200, 330});
            edit.keepSel();
        });
    } else if (is(test, "cutexport")) {
        at(10, [this](NativeApp& a) {
            EditSession& edit = a.edit();
            edit.setEdit(true);
            edit.setSel(TimeRange{200, 230});
            edit.keepSel();
            // The export opens in a later step, 11 s after scheduling in all, when the edit made
            // here is already in place.
            after(1, [this] { app_.openExport(); });
        });
    } else if (is(test, "motion")) {
        at(9, [](NativeApp& a) { a.edit().setEdit(true); });
    } else if (is(test, "menu")) {
        at(9, [](NativeApp& a) {
            a.edit().setEdit(true);
            a.screen().pickRate();
        });
    } else if (is(test, "folder")) {
        at(9, [](NativeApp& a) { a.folders().chooseFolder(); });
    }

    if (Env::has("ZENTREL_DEBUG")) at(4, [](NativeApp& a) { std::fputs(a.debugLine().toUtf8().constData(), stderr); });
}
