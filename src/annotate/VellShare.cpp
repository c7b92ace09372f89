// The share strip (the crop shape, the watermark, the stretch to export, the export and its
// outcome), the logo chooser, and the annotated clip export it starts.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellExport.h"
#include "annotate/VellRender.h"
#include "core/Core.h"
#include "kit/Label.h"
#include "kit/PopMenu.h"
#include "kit/Theme.h"
#include "platform/Desktop.h"
#include "platform/Queue.h"
#include "player/CamGrid.h"
#include "player/PlaybackEngine.h"

#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <cmath>

namespace {
using Choices = VellMark::Choices;

// The outcome line of a clip written into `folder`: the folder as a path from the home folder
// when it lies inside it, else in full.
QString savedTo(const QString& folder) {
    // The added slash makes only whole folder names match: with a home of /home/ab,
    // /home/ab/Videos becomes "Videos", while /home/abc/Videos stays in full, and so does the home
    // folder itself.
    const QString home = QDir::cleanPath(QDir::homePath()) + u'/';
    const QString path = QDir::cleanPath(folder);
    return QStringLiteral("Saved to ") + (path.startsWith(home) ? path.mid(home.size()) : path);
}

QLabel* small(const QString& text) { return Label::make(text, Theme::body(11), Theme::dim); }

// The logo types this build's image readers take (HEIC only with a plug-in for it).
QStringList logoPatterns() {
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    // A type png ends up as "*.png". chooseLogo() joins the patterns with spaces into the dialog's
    // filter.
    for (const QString& type : VellMark::logoTypes())
        if (readable.contains(type.toLatin1())) patterns << QStringLiteral("*.") + type;
    return patterns;
}
}  // namespace

// The stretch the share strip offers and exports. With the whole clip chosen it is the slot under
// the playhead. When there is no such slot it falls back to the moment: the playhead widened by
// the spans near it. Only spans the exported camera can show count, so the turns join in for the
// front camera alone, and items only when they belong to the main camera.
VellController::Range VellController::exportRange() const {
    if (wholeClip_) {
        if (const std::optional<Slot> under = slot()) return {under->startSec(), under->startSec() + under->lengthSec()};
    }
    const Camera main = grid_ ? grid_->mainCamera() : Camera::front;
    std::vector<Range> spans;
    if (main == Camera::front)
        for (const Turn& turn : host_.turns()) spans.emplace_back(turn.from, turn.to);
    for (const VellItem& i : history_.doc().items)
        if (i.camera() == main) spans.emplace_back(i.from, i.to);
    return rangeAround(now(), total(), spans);
}

// Grows a stretch from `now` by joining every span that overlaps it or lies at most 1 s away, then
// adds 2 s on both sides. With now 50, total 100 and the spans 45 to 49.5 and 50.5 to 54, it
// reaches 45 to 54 and returns 43 to 56. Spans may come in any order, but since lo and hi move
// within a pass, a span listed before the one that links it to the stretch joins a pass later.
VellController::Range VellController::rangeAround(double now, double total, const std::vector<Range>& spans) {
    double lo = now, hi = now;
    // Exactly three passes: what would join only in a fourth stays out.
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& [a, b] : spans) {
            if (b < lo - 1 || a > hi + 1) continue;
            lo = std::min(lo, a);
            if (b >= hi) hi = b;
        }
    }
    // With nothing joined, or less than 1 s in all, the stretch is 5 s either side of the playhead
    // instead: now 50 gives 43 to 57 with the margins. The ends are then cut to the timeline, so
    // now 3 gives 0 to 10.
    const bool alone = hi - lo < 1;
    const double start = alone ? now - 5 : lo, end = alone ? now + 5 : hi;
    return {std::max(0.0, start - 2), std::min(total, end + 2)};
}

// Every pick from the strip's menus comes through here, the stretch included, although that one is
// not part of the document. Clearing the message before update() takes away the outcome line of
// the last export, which no longer describes the choices on show.
void VellController::chosen(const std::function<void()>& apply) {
    apply();
    message_.clear();
    history_.keep();
    update();
}

// Builds the strip from the current state: the choices, then a watermark row unless the mode is
// "app", then either the progress bar or the last outcome. The range is worked out once here and
// captured by the Export click, so moving the playhead afterwards does not change what this
// strip's button exports.
VellStrip* VellController::shareStrip() {
    const Range range = exportRange();
    // A chooser: its title is the current value's, its menu the table with that value checked.
    const auto choose = [this](const QString& current, const Choices& table, std::function<void(const QString&)> pick) {
        QString title;
        for (const auto& [value, name] : table)
            if (value == current) {
                title = name;
                break;
            }
        auto* chooser = new Btn(title, Btn::Style::tab);
        chooser->setChevrons(true);
        chooser->setPad(18);
        chooser->setFixedSize(int(std::ceil(chooser->intrinsicSize().width())), 30);
        const QPointer<Btn> at(chooser);
        // The menu is built at click time, after this function has returned, so the value, the
        // table and the action are captured as copies. The button is held weakly because it cannot
        // own a pointer to itself that outlives it.
        chooser->onClick = [this, at, current, table, pick] {
            std::vector<PopItem> items;
            // chosen() runs the inner lambda before it returns, so its references to the captured
            // `pick` and `picked` stay valid.
            for (const auto& [value, name] : table)
                items.push_back({name, value == current, false, false, [this, pick, picked = value] { chosen([&] { pick(picked); }); }});
            PopMenu::show(std::move(items), at, std::nullopt, 0);
        };
        return chooser;
    };
    const Choices ranges{{QStringLiteral("moment"),
                          QStringLiteral("This moment, %1 s").arg(qint64(std::round(range.second - range.first)))},
                         {QStringLiteral("clip"), QStringLiteral("Whole clip")}};

    auto* go = button(exporting_ ? QStringLiteral("Making...") : QStringLiteral("Export"), Btn::Style::primary,
                      [this, range] {
                          // Tested again at the click, since the flag may have changed after this
                          // strip was built.
                          if (!exporting_) exportClip(range);
                      });
    go->setEnabled(!exporting_);
    // Kept as the anchor for the menu that offerShare() opens when the export ends.
    exportButton_ = go;
    std::vector<std::vector<QWidget*>> rows{{
        choose(history_.doc().shape, VellDoc::shapes(), [this](const QString& v) { history_.doc().shape = v; }),
        choose(wholeClip_ ? QStringLiteral("clip") : QStringLiteral("moment"), ranges,
               [this](const QString& v) { wholeClip_ = v == QLatin1String("clip"); }),
        choose(history_.doc().mark.mode, VellMark::modes(), [this](const QString& v) { history_.doc().mark.mode = v; }),
        go,
        button(QStringLiteral("Cancel"), Btn::Style::tab,
               [this] {
                   // Queued so that share(false) and update() run after the button's click handler
                   // has returned, not while the button is still on the call stack.
                   Queue::main([self = QPointer<VellController>(this)] {
                       if (!self) return;
                       self->share(false);
                       self->update();
                   });
               }),
    }};

    if (history_.doc().mark.mode != QLatin1String("app")) {
        std::vector<QWidget*> mark;
        if (history_.doc().mark.mode == QLatin1String("text")) {
            auto* field = new VellField(history_.doc().mark.text, QStringLiteral("@yourname"));
            field->setFixedSize(160, 22);
            // Typing changes the document and redraws the canvas at once, but saving waits for
            // onDone, so a word is not saved letter by letter. The sliders below follow the same
            // split.
            field->onType = [this](const QString& text) {
                history_.doc().mark.text = text;
                if (canvas_) canvas_->redraw();
            };
            field->onDone = [this] { history_.save(); };
            field->onLeave = [this] { escape(); };
            mark.push_back(field);
        } else {
            const bool hasLogo = history_.doc().mark.logo.has_value();
            mark.push_back(button(hasLogo ? QStringLiteral("Replace logo") : QStringLiteral("Choose a logo"),
                                  Btn::Style::tab, [this] { chooseLogo(); }));
            if (hasLogo) {
                mark.push_back(button(QStringLiteral("Delete logo"), Btn::Style::tab, [this] {
                    Queue::main([self = QPointer<VellController>(this)] {
                        if (!self) return;
                        self->history_.doc().mark.logo.reset();
                        self->history_.save();
                        self->update();
                    });
                }));
            }
        }
        mark.push_back(choose(history_.doc().mark.corner, VellMark::corners(), [this](const QString& v) { history_.doc().mark.corner = v; }));
        // The pointer to member lets one helper edit either number of the mark. It returns the
        // caption first and then the slider, in the order they stand in the row.
        const auto slider = [this](const QString& title, double value, double lo, double hi, double VellMark::*field) {
            auto* made = new VellSlider(value, lo, hi);
            made->setFixedSize(80, 18);
            made->onChange = [this, field](double v) {
                history_.doc().mark.*field = v;
                if (canvas_) canvas_->redraw();
            };
            made->onDone = [this] { history_.save(); };
            return std::vector<QWidget*>{small(title), made};
        };
        // The size multiplies the mark's base measure in VellRender::watermark(): on a picture
        // 1920 x 1080 a logo is 150 x size wide, so this slider runs from 90 to 300.
        for (QWidget* w : slider(QStringLiteral("Size"), history_.doc().mark.size, 0.6, 2.0, &VellMark::size)) mark.push_back(w);
        for (QWidget* w : slider(QStringLiteral("Strength"), history_.doc().mark.strength, 0.2, 1.0, &VellMark::strength))
            mark.push_back(w);
        rows.push_back(mark);
    }

    if (exporting_) {
        Bar* bar = progress();
        bar->setFixedSize(280, 8);
        rows.push_back({bar});
    } else if (!message_.isEmpty()) {
        std::vector<QWidget*> status{small(message_)};
        // finishExport() sets this only on success, so a failure shows its message without the
        // button. The click keeps its own copy of the path, as exportClip() resets the member.
        if (exported_) {
            status.push_back(button(QStringLiteral("Show in Folder"), Btn::Style::tab,
                                    [file = *exported_] { Desktop::reveal({file}); }));
        }
        rows.push_back(status);
    }
    auto* strip = new VellStrip(rows);
    // Qt hides a widget when it gets a new parent, so the one bar that is reused from strip to
    // strip has to be shown again once the strip holds it.
    if (exporting_) progress()->show();
    return strip;
}

void VellController::chooseLogo() {
    if (!grid_ || !grid_->window()) return;
    auto* dialog = new QFileDialog(grid_->window(), QStringLiteral("Choose a logo"), QDir::homePath(),
                                   QStringLiteral("Images (%1)").arg(logoPatterns().join(u' ')));
    // open() returns at once and leaves the dialog to itself, so it deletes itself on closing. The
    // choice arrives through fileSelected, which a cancelled dialog does not emit.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setWindowModality(Qt::WindowModal);
    QObject::connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& file) { setLogo(file); });
    dialog->open();
}

// Reads and decodes the file before touching the document, so a file that is refused returns false
// and leaves the previous logo in place.
bool VellController::setLogo(const QString& path) {
    std::optional<QByteArray> bytes = VellRender::readLogo(path);
    if (!bytes) return false;
    history_.doc().mark.logo = std::move(bytes);
    history_.save();
    update();
    return true;
}

QString VellController::exportFolder() { return Core::shared().testExportsDir(); }

void VellController::exportClip(Range range) {
    const auto e = engine();
    if (exporting_ || !e) return;
    // Colons are not allowed in Windows file names, so a shape of 9:16 is written 9x16 and the
    // time uses dots. replace() works in place, hence the copy of the shape.
    const QString stem = QStringLiteral("Zentrel %1 %2")
                             .arg(QString(history_.doc().shape).replace(u':', u'x'),
                                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH.mm.ss")));
    // The state is set before update() so that a strip built from it has the bar at zero and
    // Export disabled. The flag also blocks a second export until finishExport() clears it.
    exporting_ = true;
    message_.clear();
    exported_.reset();
    progress()->setValue(0);
    update();
    // The callbacks can come after the controller is gone, so they hold it weakly and then do
    // nothing.
    const QPointer<VellController> self(this);
    VellExport::run(
        e->timeline().slots, grid_ ? grid_->mainCamera() : Camera::front, range, history_.doc(), host_.turns(), exportFolder(), stem,
        [self](double share) {
            if (self) self->progress()->setValue(share);
        },
        [self](const Core::Rendered& outcome) {
            if (self) self->finishExport(outcome.path, outcome.error ? std::optional(outcome.error->message) : std::nullopt);
        });
}

// Ends the exporting state and keeps exactly one outcome: the path on success, or the error text
// with no path.
void VellController::finishExport(const QString& path, const std::optional<QString>& error) {
    exporting_ = false;
    exported_ = error ? std::nullopt : std::optional(path);
    message_ = error ? QStringLiteral("Export failed: ") + *error : savedTo(QFileInfo(path).path());
    update();
    // Tested after update(), because shareStrip() replaces the button. If the strip is no longer
    // on screen the menu is skipped, and the outcome stays in message_.
    if (!error && exportButton_ && exportButton_->window() && exportButton_->isVisible()) offerShare(path);
}

// The actions run after this call has returned, so they capture the path or the URL by value.
void VellController::offerShare(const QString& path) {
    const QUrl file = QUrl::fromLocalFile(path);
    PopMenu::show({{QStringLiteral("Open"), false, false, false, [file] { Desktop::open(file); }},
                   {QStringLiteral("Show in Folder"), false, false, false, [path] { Desktop::reveal({path}); }},
                   {QStringLiteral("Copy"), false, false, false,
                    [file] {
                        // The file itself, as file managers paste it.
                        auto* data = new QMimeData;
                        data->setUrls({file});
                        // The clipboard takes ownership of the data, so it must not be deleted
                        // here.
                        QGuiApplication::clipboard()->setMimeData(data);
                    }}},
                  exportButton_);
}
