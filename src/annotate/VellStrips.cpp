// The ask strip (the kinds a pending item may become) and the item strip (the selected item's
// words, colour, duration, deletion and replay), and the strips' plain button.
#include "annotate/VellCanvas.h"
#include "annotate/VellController.h"
#include "annotate/VellRender.h"
#include "kit/Label.h"
#include "kit/Theme.h"
#include "platform/Queue.h"
#include "player/PlaybackEngine.h"

#include <QPointer>
#include <cmath>

namespace {
// Runs `work` on the controller on the next turn of the main queue, while it exists.
void later(VellController* vell, std::function<void(VellController&)> work) {
    // Buttons use this for work that may rebuild the strip they sit in: their click handler has
    // returned before it runs. A null or since deleted controller makes it do nothing.
    Queue::main([self = QPointer<VellController>(vell), work = std::move(work)] {
        if (self) work(*self);
    });
}

QString chipTitle(VellKind kind) { return kind == VellKind::zoom ? QStringLiteral("Magnify") : VellKinds::title(kind); }
}  // namespace

Btn* VellController::button(const QString& title, Btn::Style style, std::function<void()> click) const {
    auto* made = new Btn(title, style, std::move(click));
    made->setPad(20);
    made->setFixedSize(int(std::ceil(made->intrinsicSize().width())), 30);
    return made;
}

VellStrip* VellController::askStrip() {
    std::vector<QWidget*> chips;
    for (VellKind kind : choices()) {
        chips.push_back(new VellChip(
            chipTitle(kind),
            [this, kind](bool inside) {
                // Pointing at a chip previews its kind and leaving clears the preview, without
                // touching the document.
                preview_ = inside ? std::optional(kind) : std::nullopt;
                fetchFrame();
                if (canvas_) canvas_->redraw();
            },
            [this, kind] {
                // The item is made at the click and travels by value into the queued step. When
                // none can be made, the question stays open. Otherwise the item is added and
                // selected, and the ask and its preview are cleared before commit().
                const std::optional<VellItem> added = made(kind);
                if (!added) return;
                later(this, [added = *added](VellController& vell) {
                    vell.history_.doc().items.push_back(added);
                    vell.selected_ = added.id;
                    vell.ask_.reset();
                    vell.preview_.reset();
                    vell.commit();
                    vell.fetchFrame();
                });
            }));
    }
    return new VellStrip({chips});
}

VellStrip* VellController::itemStrip(const VellItem& shown) {
    // The handlers keep the id and look the item up each time. A reference to `shown` could dangle
    // once the document's item list changes.
    const std::int64_t id = shown.id;
    std::vector<QWidget*> words;
    if (shown.kind == VellKind::arrow || shown.kind == VellKind::label) {
        auto* field = new VellField(shown.text, shown.kind == VellKind::arrow ? QStringLiteral("Add words (optional)")
                                                                             : QStringLiteral("Type here"));
        field->setFixedSize(190, 22);
        field->onType = [this, id](const QString& text) { change(id, [&](VellItem& i) { i.text = text; }); };
        field->onDone = [this] { commit(); };
        field->onLeave = [this] { escape(); };
        // A new label is for typing in.
        if (shown.kind == VellKind::label && shown.text.isEmpty()) {
            // The field has no place in a window yet while the strip is being built, so the focus
            // is requested on a later turn, if the field still exists then.
            Queue::main([field = QPointer<VellField>(field)] {
                if (field) field->setFocus(Qt::OtherFocusReason);
            });
        }
        words.push_back(field);
    }
    if (shown.kind != VellKind::spot) {
        for (std::int64_t index = 0; index < std::int64_t(VellRender::colors().size()); ++index) {
            auto* swatch = new VellSwatch(VellRender::colors()[size_t(index)], index == shown.color, [this, id, index] {
                later(this, [id, index](VellController& vell) {
                    vell.change(id, [index](VellItem& i) { i.color = index; });
                    vell.commit();
                });
            });
            swatch->setFixedSize(26, 26);
            words.push_back(swatch);
        }
    }
    words.push_back(button(QStringLiteral("Delete"), Btn::Style::tab,
                           [this, id] { later(this, [id](VellController& vell) { vell.remove(id); }); }));

    auto* dial = new VellDial(shown.to - shown.from);
    dial->setFixedSize(74, 30);
    const QPointer<VellDial> shows(dial);
    const auto showLength = [this, id, shows] {
        // Reads the length back from the item, so the dial shows what stay() left there, which
        // need not be the length asked for.
        if (const VellItem* timed = item(id); timed && shows) shows->setValue(timed->to - timed->from);
    };
    dial->onDrag = [this, id, showLength](double seconds) {
        stay(id, seconds);
        showLength();
    };
    dial->onDone = [this] { commit(); };
    // "−" and "+" step half a second, to the nearest half second.
    const auto nudge = [this, id, showLength](const QString& title, double step) {
        return button(title, Btn::Style::tab, [this, id, showLength, step] {
            const VellItem* timed = item(id);
            if (!timed) return;
            // From a length of 2.3 s, plus gives 2.8, rounded to 3.0, and minus gives 1.8, rounded
            // to 2.0.
            const double d = timed->to - timed->from + step;
            stay(id, std::round(2 * d) / 2);
            showLength();
            commit();
        });
    };
    const std::vector<QWidget*> timing{Label::make(QStringLiteral("Stays"), Theme::body(11), Theme::dim),
                                       nudge(QStringLiteral("\u2212"), -0.5), dial, nudge(QStringLiteral("+"), 0.5),
                                       button(QStringLiteral("Play it"), Btn::Style::tab, [this, id] {
                                           later(this, [id](VellController& vell) { vell.replay(id); });
                                       })};
    return new VellStrip({words, timing});
}

// Plays the item with half a second of lead-in and tail. An item from 10 to 14 on a 60 s timeline
// seeks to 9.5 and records 14.5 as its end. One that lasts until 60 records 59.85, as the end is
// kept 0.15 s short of the total.
void VellController::replay(std::int64_t id) {
    const auto e = engine();
    const VellItem* played = item(id);
    if (!e || !played) return;
    e->pause();
    // Set before the seek, because the seek's callback compares it.
    replaying_ = Replay{id, std::min(played->to + 0.5, total() - 0.15), false};
    e->seek(std::max(0.0, played->from - 0.5), [self = QPointer<VellController>(this), id] {
        later(self, [id](VellController& vell) {
            // Playback starts only if this replay is still the current one when the seek finishes.
            // The playing test matters because togglePlay() would pause a running engine.
            if (!vell.replaying_ || vell.replaying_->id != id) return;
            const auto e = vell.engine();
            if (e && !e->isPlaying()) vell.host_.togglePlay();
        });
    });
}
