// Quitting while an export runs, in a child that ends the way the program does (AppQuit): a
// signal to end (SIGTERM, as at logout) and the window closed both quit the ordinary way, the
// export stops at its next picture, its temporary file goes, and the program ends by itself.
#include "app/AppQuit.h"
#include "core/Core.h"
#include "media/SegmentReader.h"
#include "platform/Queue.h"
#include "render/Renderer.h"
#include "support/ChildRun.h"
#include "support/MediaClips.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

namespace {
// Pictures served slowly: unstopped, the export would take about 11 s.
class Slow final : public SegmentSource {
public:
    Slow(const QString& file, MediaTime start, std::function<void()> first)
        : reader_(file, start, 1), first_(std::move(first)) {}
    Result at(MediaTime t) override {
        static std::once_flag once;
        std::call_once(once, first_);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return reader_.at(t);
    }

private:
    SegmentReader reader_;
    std::function<void()> first_;
};

QString folderFor(const QString& role) { return Core::shared().outDir() + "/quit-" + role; }

// The child: an export of 216 pictures, and the window or a signal ending the program.
void exportUntilQuit(const QString& role) {
    AppQuit::prepare(*QCoreApplication::instance());
    auto* window = new QWidget;
    window->resize(200, 120);
    window->show();
    Renderer::Settings settings;
    settings.open = [role, shown = QPointer<QWidget>(window)](const QString& file, MediaTime start) {
        return std::make_unique<Slow>(file, start, [role, shown] {
            ChildRun::reach("exporting");
            if (role == "close") Queue::main([shown] { if (shown) shown->close(); });
        });
    };
    Renderer::install(settings);
    auto job = std::make_shared<Core::Job>();
    const QString clip = MediaClips::clip("front-6s.mp4", 36, 6);
    Queue::global(Queue::Quality::userInitiated, [job, clip, into = folderFor(role)] {
        Core::RenderOptions options;
        options.name = "quit";
        options.into = into;
        const Core::Rendered rendered = Core::shared().render({{clip, 0.05, 6}}, options, *job);
        job->setError(rendered.error ? rendered.error->text() : QString());
        job->setState(rendered.ok() ? "done" : "error");
    });
    QCoreApplication::exec();
    Queue::drain();  // as the program waits for its background work on the way out
    ChildRun::reach(("ended " + job->state() + ": " + job->error()).toUtf8());
    delete window;
}
}  // namespace

TEST(QuitDuringExport, ASignalToEndOrTheWindowClosedStopsItAndLeavesNothing) {
    if (const std::optional<QString> role = ChildRun::childRole()) {
        exportUntilQuit(*role);
        return;
    }
    for (const auto& [role, signal] : {std::pair{"term", SIGTERM}, std::pair{"close", 0}}) {
        SCOPED_TRACE(role);
        const ChildRun::Ended child = ChildRun::untilPoint(role, "exporting", signal);
        ASSERT_TRUE(child.reached) << child.out.toStdString();
        EXPECT_TRUE(child.ended);
        EXPECT_FALSE(child.signalled);
        EXPECT_EQ(child.code, 0);
        EXPECT_TRUE(child.out.contains("ended error: zt 6 The export was stopped.\n")) << child.out.toStdString();
        EXPECT_EQ(QDir(folderFor(role)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{});
    }
}
