// The developer build's scripted run of the workspace: after a pause for the recording to open
// it shows one strip over a sample arrow, prints the turns found and the share range, takes a
// picture of the window or exports a clip, puts the document back and ends the application.
// It never saves the document.
#include "annotate/VellController.h"
#include "annotate/VellExport.h"
#include "platform/CheckedFile.h"
#include "platform/Env.h"
#include "platform/Queue.h"
#include "platform/Text.h"
#include "player/PlaybackEngine.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPixmap>
#include <cstdio>

namespace {
constexpr double kStep = 3;                  // between the script's steps
// Seconds on the recording's timeline. Export mode uses this 20 second stretch and not the range
// printed as RANGE.
constexpr std::pair<double, double> kExported{50, 70};

// Flushed after each line, because a piped stdout is block-buffered and a reader would otherwise
// see nothing until the buffer fills or the application ends.
void print(const QString& line) {
    std::fputs(line.toUtf8().append('\n').constData(), stdout);
    std::fflush(stdout);
}

QString two(double value) { return QString::number(value, 'f', 2); }

// The window's picture as a PNG file; nothing when it cannot be made.
void snapshot(QWidget* window, const QString& path) {
    if (!window) return;
    // Encoded in memory first, so the file is written only once the whole PNG has been made.
    QByteArray png;
    QBuffer buffer(&png);
    if (buffer.open(QIODevice::WriteOnly) && window->grab().save(&buffer, "PNG")) CheckedFile::write(path, png);
}
}  // namespace

void VellController::demo(const QString& mode, DemoHooks hooks) {
    const std::optional<QString> shortened = Env::get("ZENTREL_VELL_DELAY");
    // An unset variable and a text that does not parse as a number both fall back to demoDelay.
    const double delay = (shortened ? Text::parseReal(*shortened) : std::nullopt).value_or(demoDelay);
    // The steps are nested timers: with a delay of 10 the seek runs at about 10 s, the sample is
    // placed at 13 s, and the printing, picture or export start at 16 s.
    Queue::after(delay, this, [this, mode, hooks] {
        if (const auto e = engine()) {
            e->pause();
            const std::vector<Turn>& turns = host_.turns();
            seek(turns.empty() ? 5 : turns.front().from + 1);
        }
        Queue::after(kStep, this, [this, mode, hooks] {
            // Copied before the sample goes in. The copy travels by value through the later
            // closures until `end` puts it back.
            const VellDoc before = history_.doc();
            VellItem sample;
            sample.id = 1;
            sample.kind = VellKind::arrow;
            sample.text = QStringLiteral("Look here");
            sample.dir = -1;
            sample.x = 420, sample.y = 260, sample.x2 = 660, sample.y2 = 480;
            // The span surrounds the playhead so that the sample is showing: at 5 s it runs from 4
            // to 8.
            sample.from = now() - 1;
            sample.to = now() + 3;
            if (mode == QLatin1String("ask")) {
                sample.x = 820, sample.y = 330, sample.x2 = 940, sample.y2 = 420;
                offer(sample);
            } else {
                // Replaces all the items and makes no commit here, since `end` restores the
                // document.
                history_.doc().items = {sample};
                history_.doc().mark.mode = QStringLiteral("text");
                // "item" selects the sample by its id 1 with sharing off. Modes other than "ask"
                // and "item" clear the selection and turn sharing on.
                const bool item = mode == QLatin1String("item");
                select(item ? std::optional<std::int64_t>(1) : std::nullopt);
                share(!item);
            }
            update();
            Queue::after(kStep, this, [this, mode, hooks, before] {
                // Taken in every mode when the variable is set, and before `end` removes the
                // sample.
                if (const std::optional<QString> shot = Env::get("ZENTREL_SHOT")) snapshot(hooks.window, *shot);
                for (const Turn& turn : host_.turns())
                    print(QStringLiteral("TURN %1 %2 %3").arg(two(turn.from), two(turn.to), turn.dir < 0 ? "L" : "R"));
                const Range range = exportRange();
                print(QStringLiteral("RANGE %1 %2").arg(two(range.first), two(range.second)));
                const auto e = engine();
                const std::optional<QString> out = Env::get("ZENTREL_OUT");
                // Restores before quitting. An export calls it from its completion callback, so
                // the application stays up until the outcome is known.
                const auto end = [this, hooks, before] {
                    history_.doc() = before;
                    if (hooks.quit) hooks.quit();
                };
                if (mode != QLatin1String("export") || !e || !out) {
                    end();
                    return;
                }
                const QFileInfo file(*out);
                // The stem loses a final ".mp4": "clip.mp4" gives "clip", while "clip.mov" stays
                // whole. The empty braces leave out progress reports.
                VellExport::run(e->timeline().slots, Camera::front, kExported, history_.doc(), host_.turns(), file.path(),
                                file.fileName().chopped(file.suffix() == u"mp4" ? 4 : 0), {},
                                [end](const Core::Rendered& outcome) {
                                    print(QStringLiteral("VELL EXPORT ") +
                                          (outcome.error ? outcome.error->text() : QStringLiteral("OK")));
                                    end();
                                });
            });
        });
    });
}
