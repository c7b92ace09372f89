// The render's retries, driven through the app core by a segment reader that fails to decode:
// eight attempts with the start-skip table, the second export session of an attempt with its two
// log lines, and errors that end the render at once.
#include "core/Core.h"
#include "render/Renderer.h"
#include "support/MediaClips.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <mutex>

namespace {
// Records the start of every piece an export session reads, and fails those that `fails` picks
// with `error`.
struct FaultyReaders {
    std::function<bool(double start)> fails = [](double) { return true; };
    ErrorValue error = SegmentReader::decodeFailed();
    std::mutex lock;
    std::vector<double> starts;

    ExportSession::Opener opener() {
        return [this](const QString& file, MediaTime start) -> std::unique_ptr<SegmentSource> {
            {
                std::lock_guard guard(lock);
                starts.push_back(start.seconds());
            }
            if (fails(start.seconds())) return std::make_unique<Failing>(error);
            return std::make_unique<SegmentReader>(file, start, 1);
        };
    }
    struct Failing : SegmentSource {
        explicit Failing(ErrorValue e) : error(std::move(e)) {}
        Result at(MediaTime) override { return {nullptr, error}; }
        ErrorValue error;
    };
};

// Installs a renderer with the faulty readers, no wait and a captured log as the core's; puts
// the standard one back afterwards.
struct Installed {
    QStringList log;
    std::vector<double> waits;
    explicit Installed(FaultyReaders& readers) {
        Renderer::Settings settings;
        settings.preset = "ultrafast";
        settings.threads = 1;
        settings.open = readers.opener();
        settings.wait = [this](double s, const std::atomic<bool>&) { waits.push_back(s); };
        settings.log = [this](const QString& line) { log << line; };
        Renderer::install(settings);
    }
    ~Installed() { Renderer::install(); }
};

Core::RenderOptions into(const QString& folder) {
    Core::RenderOptions options;
    options.name = "retry";
    options.wm = false;
    options.into = folder;
    return options;
}

// Each attempt runs two sessions over the same pieces: the starts of one piece in each attempt,
// `pieces` pieces read per session.
std::vector<double> startsOf(const std::vector<double>& starts, size_t pieces, size_t piece) {
    std::vector<double> of;
    for (size_t i = piece; i < starts.size(); i += 2 * pieces) of.push_back(starts[i]);
    return of;
}
}  // namespace

TEST(RenderRetry, EightAttemptsMoveEarlyPiecesByTheSkipTable) {
    const QString clip = MediaClips::clip("front-long.mp4", 24, 12);
    QTemporaryDir dir;
    FaultyReaders readers;
    Installed renderer(readers);
    Core::Job job;
    const Core::Rendered result = Core::shared().render({{clip, 0.05, 10}}, into(dir.path()), job);
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(*result.error, SegmentReader::decodeFailed());
    // Skips 0, 0.5, 1, 1.5, 2, 3, 4 and 6 s, each on the caller's piece: retry 3 reads from 1.55.
    const std::vector<double> expected{0.05, 0.55, 1.05, 1.55, 2.05, 3.05, 4.05, 6.05};
    const std::vector<double> firsts = startsOf(readers.starts, 1, 0);
    ASSERT_EQ(firsts.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(firsts[i], expected[i], 1e-9) << i;
    EXPECT_EQ(renderer.waits, std::vector<double>(8, 2.0));
    ASSERT_EQ(renderer.log.size(), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(renderer.log[i], QString("[export] attempt %1: media -11821 decode failed").arg(i % 2 + 1));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // The job holds what its caller set; the renderer wrote only its progress.
    EXPECT_EQ(job.state(), "running");
    EXPECT_TRUE(job.error().isEmpty());
    EXPECT_TRUE(job.out().isEmpty());
    EXPECT_LE(job.pct.load(), 0.99);
}

TEST(RenderRetry, OnlyPiecesAtAClipsStartThatAreLongEnoughMove) {
    const QString clip = MediaClips::clip("front-long.mp4", 24, 12);
    QTemporaryDir dir;
    FaultyReaders readers;
    readers.fails = [](double start) { return std::abs(start - 0.07) < 1e-9; };  // the second piece
    Installed renderer(readers);
    Core::Job job;
    // A piece from 0.07 never moves; one of 2.5 s moves for skips up to 1.5 s, not 2 s (its
    // length is then not above skip + 0.5).
    Core::shared().render({{clip, 0.05, 2.5}, {clip, 0.07, 1}}, into(dir.path()), job);
    const std::vector<double> first = startsOf(readers.starts, 2, 0), second = startsOf(readers.starts, 2, 1);
    const std::vector<double> expected{0.05, 0.55, 1.05, 1.55, 0.05, 0.05, 0.05, 0.05};
    ASSERT_EQ(first.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(first[i], expected[i], 1e-9) << i;
        EXPECT_NEAR(second[i], 0.07, 1e-9) << i;
    }
}

TEST(RenderRetry, OtherErrorsEndTheRenderAtOnce) {
    const QString clip = MediaClips::clip("front.mp4");
    QTemporaryDir dir;
    FaultyReaders readers;
    readers.error = {"media", -5, "broken"};
    Installed renderer(readers);
    Core::Job job;
    // Another code from a session: one log line, no second session, no retry, no file.
    const Core::Rendered broken = Core::shared().render({{clip, 0.05, 1}}, into(dir.path()), job);
    EXPECT_EQ(broken.error, readers.error);
    EXPECT_EQ(renderer.log, QStringList{"[export] attempt 1: media -5 broken"});
    EXPECT_EQ(readers.starts.size(), 1u);
    EXPECT_TRUE(renderer.waits.empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());

    // Before any session: a clip that is not there, a folder that cannot be made.
    const Core::Rendered missing = Core::shared().render({{dir.filePath("gone-front.mp4"), 0.05, 3}}, into(dir.path()), job);
    EXPECT_EQ(missing.error->code, AVERROR(ENOENT));
    QFile blocker(dir.filePath("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(Core::shared().render({{clip, 0.05, 1}}, into(dir.filePath("blocked")), job).error->domain, "file");
    EXPECT_EQ(readers.starts.size(), 1u);
}

TEST(RenderRetry, ARenderThatSucceedsNeverChangesAPiece) {
    const QString clip = MediaClips::clip("front.mp4");
    QTemporaryDir dir;
    FaultyReaders readers;
    readers.fails = [](double) { return false; };
    Installed renderer(readers);
    Core::Job job;
    const Core::Rendered result = Core::shared().render({{clip, 0.05, 1}}, into(dir.path()), job);
    ASSERT_TRUE(result.ok()) << result.error->text().toStdString();
    EXPECT_EQ(result.path, dir.path() + "/retry.mp4");
    ASSERT_EQ(readers.starts.size(), 1u);
    EXPECT_NEAR(readers.starts[0], 0.05, 1e-9);
    EXPECT_GT(job.pct.load(), 0.9);
    EXPECT_LE(job.pct.load(), 0.99);
    EXPECT_TRUE(renderer.log.isEmpty());
}
