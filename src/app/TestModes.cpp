#include "app/TestModes.h"

#include "core/Core.h"
#include "core/ScanResult.h"
#include "core/Telemetry.h"
#include "platform/HostClock.h"
#include "platform/Text.h"
#include "screens/UpdateCheck.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

#include <QJsonArray>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>

namespace {

// The values that follow the first `flag` when at least `count` of them are there.
std::optional<QStringList> valuesAfter(const QStringList& args, const QString& flag, int count) {
    const qsizetype i = args.indexOf(flag);
    if (i < 0 || i + count >= args.size()) return std::nullopt;
    return args.mid(i + 1, count);
}

void printLine(const QStringList& items) {
    std::fputs(items.join(u' ').toUtf8().append('\n').constData(), stdout);
}

// Runs the event loop in 0.1 s slices until `done`.
void spinUntil(const std::function<bool()>& done) {
    while (!done()) {
        QEventLoop slice;
        QTimer::singleShot(100, &slice, &QEventLoop::quit);
        slice.exec();
    }
}

// Integers in decimal, reals in their shortest exact form with a digit after the point.
// JSON keeps no difference between 12 and 12.0, so the column says which a value is.
QString valueText(const QString& column, const QJsonValue& value) {
    static const QStringList integers{"frame", "gear", "autopilot", "brake", "left", "right"};
    if (integers.contains(column)) return QString::number(value.toInteger());
    return Text::real(value.toDouble());
}

}  // namespace

bool TestModes::telemetry(const QStringList& args) {
    const auto values = valuesAfter(args, QStringLiteral("--telemetry"), 1);
    if (!values) return false;
    const auto data = Telemetry::read(values->first());
    if (!data) {
        printLine({QStringLiteral("not readable")});
    } else {
        printLine({QStringLiteral("frames"), QString::number(data->frames),
                   QStringLiteral("records"), QString::number(data->samples.size())});
        const QJsonObject table = Telemetry::json(data->frames, data->samples);
        const QJsonArray cols = table["cols"].toArray();
        const QJsonArray rows = table["rows"].toArray();
        for (qsizetype r = 0; r < std::min<qsizetype>(3, rows.size()); ++r) {
            const QJsonArray row = rows[r].toArray();
            QStringList items;
            for (qsizetype c = 0; c < row.size(); ++c)
                items << valueText(cols[c].toString(), row[c]);
            printLine({u'[' + items.join(QStringLiteral(", ")) + u']'});
        }
    }
    std::fflush(stdout);
    return true;
}

bool TestModes::exportTest(const QStringList& args) {
    const auto values = valuesAfter(args, QStringLiteral("--export-test"), 3);
    if (!values) return false;
    const Core::Piece piece{QFileInfo(values->at(0)).absoluteFilePath(), Text::parseReal(values->at(1)).value_or(0.05),
                            Text::parseReal(values->at(2)).value_or(3.0)};
    // The product mark draws text, which needs the GUI side of Qt; no window is opened.
    std::unique_ptr<QGuiApplication> app;
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "zentrel";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
    Core::Job job;
    std::atomic<bool> done{false};
    // The render's own thread prints; it ends before the GUI side of Qt does.
    std::thread render([&] {
        Core::RenderOptions options;
        options.name = QStringLiteral("exporttest");
        const Core::Rendered rendered = Core::shared().render({piece}, options, job);
        if (rendered.ok()) printLine({QStringLiteral("OK"), rendered.path});
        else printLine({QStringLiteral("FAIL"), rendered.error->text()});
        std::fflush(stdout);
        done = true;
    });
    // Parts of a render are done on the main thread.
    spinUntil([&done] { return done.load(); });
    render.join();
    return true;
}

bool TestModes::scan(const QStringList& args) {
    const auto values = valuesAfter(args, QStringLiteral("--scan-test"), 1);
    if (!values) return false;
    const ScanResult result = Core::shared().scan(values->first());
    for (const EventRecord& event : result.events)
        printLine({event.kind, event.date, event.time, QString::number(event.clips.size()), QStringLiteral("clips")});
    std::fflush(stdout);
    return true;
}

bool TestModes::update(const QStringList& args) {
    const auto values = valuesAfter(args, QStringLiteral("--update-test"), 2);
    if (!values) return false;
    // Any text that reads as an address is tried; one without a scheme fails like any other.
    const QUrl feed(values->at(0), QUrl::StrictMode);
    if (!feed.isValid()) return false;

    std::unique_ptr<QCoreApplication> app;
    if (!QCoreApplication::instance()) {
        static int argc = 1;
        static char name[] = "zentrel";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    bool done = false;
    UpdateCheck::check(feed, values->at(1), [&done](const UpdateCheck::Result& result) {
        switch (result.kind) {
        case UpdateCheck::Result::Kind::newer:
            printLine({QStringLiteral("NEWER"), result.version, result.download.toString(QUrl::FullyEncoded),
                       result.notes});
            break;
        case UpdateCheck::Result::Kind::current: printLine({QStringLiteral("CURRENT")}); break;
        case UpdateCheck::Result::Kind::failed: printLine({QStringLiteral("FAILED")}); break;
        }
        done = true;
    });
    const double deadline = HostClock::now() + 12.0;
    // The result arrives on the main queue.
    spinUntil([&done, deadline] { return done || HostClock::now() >= deadline; });
    if (!done) printLine({QStringLiteral("TIMEOUT")});
    std::fflush(stdout);
    return true;
}
