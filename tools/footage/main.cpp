// zt-footage: writes camera clips with driving data, one file or a whole sample footage folder.
#include "FootageTree.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <cstdio>
#include <thread>

namespace {

// Returns the exit code as well as printing, so main can end with "return fail(...)". Messages go
// to stderr and stay out of the file list on stdout.
int fail(const QString& message) {
    std::fprintf(stderr, "zt-footage: %s\n", qPrintable(message));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Writes H.264 MP4 camera clips with embedded driving data.\n"
        "  zt-footage OUTDIR --tree     the sample footage folder OUTDIR/TeslaCam\n"
        "  zt-footage --clip FILE       one camera file"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("OUTDIR"), QStringLiteral("Folder for --tree."));
    const QCommandLineOption tree(QStringLiteral("tree"), QStringLiteral("Write the sample footage folder."));
    const QCommandLineOption clip(QStringLiteral("clip"), QStringLiteral("Write one clip to FILE."), QStringLiteral("FILE"));
    // The defaults here and below are strings that take the same parsing path as typed values, so
    // a new default must pass the checks that follow.
    const QCommandLineOption camera(QStringLiteral("camera"), QStringLiteral("Camera key of --clip."), QStringLiteral("KEY"), QStringLiteral("front"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Picture size."), QStringLiteral("WxH"), QStringLiteral("1448x938"));
    const QCommandLineOption fps(QStringLiteral("fps"), QStringLiteral("Frame rate."), QStringLiteral("N"), QStringLiteral("36"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Clip length."), QStringLiteral("S"), QStringLiteral("60"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Drive script seed."), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption start(QStringLiteral("start"), QStringLiteral("Seconds into the drive at the first picture of --clip."), QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption noData(QStringLiteral("no-data"), QStringLiteral("Leave the driving data out."));
    const QCommandLineOption bFrames(QStringLiteral("b-frames"), QStringLiteral("B-pictures between references (0 to 3)."), QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption still(QStringLiteral("still"), QStringLiteral("Every picture shows the first one, as a parked car sees it."));
    const QCommandLineOption block(QStringLiteral("block"), QStringLiteral("A light square crosses the picture from FROM to TO seconds into the clip."), QStringLiteral("FROM,TO"));
    const QCommandLineOption fullRange(QStringLiteral("full-range"), QStringLiteral("Full-range (yuvj) picture levels."));
    const QCommandLineOption padEnd(QStringLiteral("pad-end"), QStringLiteral("The container says each clip lasts S longer than its last picture."), QStringLiteral("S"), QStringLiteral("0"));
    const QCommandLineOption jobs(QStringLiteral("jobs"), QStringLiteral("Clips written at once (default: one per core)."), QStringLiteral("N"), QStringLiteral("0"));
    // The parser knows only the options in this list; one declared above but left out here would
    // be rejected as unknown.
    parser.addOptions({tree, clip, camera, size, fps, seconds, seed, start, noData, bFrames, still, block, fullRange, padEnd, jobs});
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // that parsed.
    parser.process(app);

    ClipPlan plan;
    // Anchored at both ends, so "1448x938" gives 1448 and 938 while "1448x938p" or "-5x10" does
    // not match.
    const auto wh = QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(parser.value(size));
    bool okFps = false, okSeconds = false, okSeed = false, okStart = false, okJobs = false, okB = false, okPad = false;
    plan.fps = parser.value(fps).toInt(&okFps);
    plan.seconds = parser.value(seconds).toDouble(&okSeconds);
    plan.seed = parser.value(seed).toUInt(&okSeed);
    plan.driveStart = parser.value(start).toDouble(&okStart);
    plan.bFrames = parser.value(bFrames).toInt(&okB);
    plan.padEnd = parser.value(padEnd).toDouble(&okPad);
    const int jobCount = parser.value(jobs).toInt(&okJobs);
    // One test covers every numeric option, whether or not the chosen mode uses it. toUInt also
    // refuses a negative seed. The size captures are read only after this point, once the match is
    // known to hold.
    if (!wh.hasMatch() || !okFps || !okSeconds || !okSeed || !okStart || !okJobs || !okB || !okPad)
        return fail(QStringLiteral("bad number in the options (see --help)"));
    plan.width = wh.captured(1).toInt();
    plan.height = wh.captured(2).toInt();
    plan.drivingData = !parser.isSet(noData);
    plan.still = parser.isSet(still);
    plan.fullRange = parser.isSet(fullRange);
    if (parser.isSet(block)) {
        const auto span = QRegularExpression(QStringLiteral("^([0-9.]+),([0-9.]+)$")).match(parser.value(block));
        bool okFrom = false, okTo = false;
        if (span.hasMatch()) {
            plan.blockFrom = span.captured(1).toDouble(&okFrom);
            plan.blockTo = span.captured(2).toDouble(&okTo);
        }
        if (!okFrom || !okTo) return fail(QStringLiteral("--block wants FROM,TO in seconds"));
    }

    // Started after parsing, so the time reported at the end is that of the writing.
    QElapsedTimer timer;
    timer.start();
    FootageResult result;
    // --clip is tested first and wins when --tree is given too.
    if (parser.isSet(clip)) {
        plan.camera = parser.value(camera);
        // hardware_concurrency() may return 0 when the count is unknown, hence the floor of one.
        // Only the single clip sets this; the tree is given jobCount instead.
        plan.threads = int(std::max(1u, std::thread::hardware_concurrency()));
        result = ClipWriter::write(parser.value(clip), plan);
    } else if (parser.isSet(tree) && parser.positionalArguments().size() == 1) {
        // The options gathered in plan go to sample() together with the current time, and what it
        // returns is what gets written. --camera is not read on this path.
        result = FootageTree::write(parser.positionalArguments().first(),
                                    FootageTree::sample(QDateTime::currentDateTime(), plan), jobCount);
    } else {
        // Reached without a mode, or when --tree comes with no folder or more than one. showHelp()
        // exits with code 1 and does not return, so result below comes from one of the two
        // writers.
        parser.showHelp(1);
    }
    // Printed before the error check, so files listed in a failed result are still reported.
    for (const QString& f : result.files) std::printf("%s\n", qPrintable(f));
    if (!result.ok()) return fail(result.error);
    // The cast matches %lld whatever integer type size() returns. elapsed() is in milliseconds, so
    // 2500 prints as 2.5 s.
    std::printf("wrote %lld files in %.1f s\n", qlonglong(result.files.size()), timer.elapsed() / 1000.0);
    return 0;
}
