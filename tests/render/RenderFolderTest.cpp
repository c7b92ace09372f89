// An export writes only inside the folder it opened, and nothing sits under a name before the
// file is complete: the folder swapped for a link or a name taken while the video is written, a
// link in the folder's place, an export stopped part way, and one killed part way, whose
// temporary file the next start sweeps.
#include "core/Core.h"
#include "media/SegmentReader.h"
#include "render/Renderer.h"
#include "support/ChildRun.h"
#include "support/Files.h"
#include "support/MediaClips.h"
#include "support/VideoProbe.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>

namespace {
QStringList namesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Installs the renderer with `during` run once before the first picture is decoded: by then the
// export's file is being written. `log` collects the failed sessions' lines.
void installWith(std::function<void()> during, QStringList* log = nullptr) {
    Renderer::Settings settings;
    auto once = std::make_shared<std::once_flag>();
    settings.open = [during = std::move(during), once](const QString& file, MediaTime start) -> std::unique_ptr<SegmentSource> {
        std::call_once(*once, during);
        return std::make_unique<SegmentReader>(file, start, 1);
    };
    if (log) settings.log = [log](const QString& line) { log->append(line); };
    Renderer::install(settings);
}

Core::Rendered render(const QString& name, const std::optional<QString>& into, Core::Job& job) {
    Core::RenderOptions options;
    options.name = name;
    options.into = into;
    return Core::shared().render({{MediaClips::clip("front.mp4"), 0.05, 1}}, options, job);
}

Core::Rendered render(const QString& name, const std::optional<QString>& into) {
    Core::Job job;
    return render(name, into, job);
}
}  // namespace

TEST(RenderFolder, WritesStayInTheFolderOpenedWhateverHappensToItsPath) {
    struct Case {
        const char* what;
        bool swap;          // the folder moved away and a link to the other folder put in its place
        const char* written;  // where the video lands, below the test's folder
    };
    for (const Case& c : {Case{"swapped for a link", true, "moved/exporttest.mp4"},
                          Case{"its name taken meanwhile", false, "out/exporttest 2.mp4"}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString out = dir.filePath("out"), other = dir.filePath("other");
        writeFile(other + "/exporttest.mp4", "the user's own");
        QDir().mkpath(out);
        installWith([&] {
            if (!c.swap) {
                writeFile(out + "/exporttest.mp4", "made meanwhile");
                return;
            }
            ASSERT_TRUE(QDir().rename(out, dir.filePath("moved")));
            ASSERT_TRUE(QFile::link(other, out));
        });
        const Core::Rendered rendered = render("exporttest", out);
        ASSERT_TRUE(rendered.ok()) << rendered.error->text().toStdString();
        EXPECT_EQ(rendered.path, dir.filePath(c.written));
        EXPECT_TRUE(isExport(VideoProbe::of(rendered.path), {320, 208}, 36, 1.0));
        EXPECT_EQ(readFile(other + "/exporttest.mp4"), "the user's own");
        EXPECT_EQ(namesIn(other), QStringList{"exporttest.mp4"});
        const QString kept = c.swap ? dir.filePath("moved") : out;
        EXPECT_EQ(namesIn(kept).filter(".zt-tmp-"), QStringList{});
        if (!c.swap) {
            EXPECT_EQ(readFile(out + "/exporttest.mp4"), "made meanwhile");
        }
    }
    Renderer::install();
}

TEST(RenderFolder, ALinkInTheFoldersPlaceIsNeverWrittenThrough) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("other"));
    ASSERT_TRUE(QFile::link(dir.filePath("other"), dir.filePath("out")));
    Renderer::install();
    const Core::Rendered rendered = render("exporttest", dir.filePath("out"));
    ASSERT_FALSE(rendered.ok());
    EXPECT_EQ(rendered.error->domain, "file");
    EXPECT_TRUE(rendered.error->message.contains("is a link")) << rendered.error->message.toStdString();
    EXPECT_EQ(namesIn(dir.filePath("other")), QStringList{});
}

TEST(RenderFolder, AStoppedExportEndsAtItsNextPictureAndLeavesNothing) {
    QTemporaryDir dir;
    Core::Job job;
    QStringList log;
    installWith([&job] { job.cancel = true; }, &log);
    const Core::Rendered rendered = render("stopped", dir.path(), job);
    EXPECT_EQ(rendered.error, ExportSession::stoppedError());
    EXPECT_EQ(namesIn(dir.path()), QStringList{});
    EXPECT_EQ(log, QStringList{});  // no second session, no retry
    Renderer::install();
}

// The child renders into the export folder and is killed while the video is being written.
TEST(RenderFolder, AKilledExportLeavesNoNameAndTheNextStartSweepsItsTemporary) {
    if (ChildRun::childRole() == "export") {
        installWith([] {
            ChildRun::reach("writing");
            ChildRun::waitToBeKilled();
        });
        render("killed", std::nullopt);
        return;
    }
    const QString out = Core::shared().outDir();
    const ChildRun::Ended child = ChildRun::untilPoint("export", "writing", SIGKILL);
    ASSERT_TRUE(child.reached) << child.out.toStdString();
    EXPECT_TRUE(child.signalled);
    const QStringList left = namesIn(out).filter("killed");
    ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
    EXPECT_TRUE(left.first().startsWith(".killed.mp4.zt-tmp-")) << left.first().toStdString();

    // A start soon after leaves it (it could be another copy's export under way); one after
    // it was left long enough removes it.
    const QString temporary = out + u'/' + left.first();
    Core::shared().sweepLeftovers();
    EXPECT_TRUE(QFile::exists(temporary));
    const timespec hourAgo[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(temporary).constData(), hourAgo, 0), 0);
    Core::shared().sweepLeftovers();
    EXPECT_FALSE(QFile::exists(temporary));

    Renderer::install();
    EXPECT_EQ(render("killed", std::nullopt).path, out + "/killed.mp4");
}
