/*
 * Runs a looping preview of the footage beside a range bar that picks a stretch of it. Moving the
 * bar pauses the player and seeks to the end that moved; releasing it seeks to the start and plays
 * on, and a 30 ms timer sends playback back there when it leaves the stretch. held_ is set from
 * the first change until the release, and the loop, the timer and the seek chain all check it.
 */
#include "exporter/GifTrim.h"

#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "exporter/RangeBar.h"
#include "exporter/Stills.h"
#include "kit/Label.h"
#include "kit/Theme.h"
#include "kit/TimeText.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

GifTrim::GifTrim(std::vector<Core::Piece> pieces, double base, double at, QWidget* parent)
    : QWidget(parent),
      source_(std::move(pieces)),
      base_(base),
      total_(Stills::lengthOf(source_)),
      picture_(new PreviewView),
      bar_(new RangeBar),
      info_(new WrapLabel(QString(), Theme::body(12), Theme::dim)),
      player_(new PreviewPlayer(this)),
      watch_(new QTimer(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    picture_->setShape(false);
    bar_->setFixedWidth(480);
    info_->setPreferredMaxWidth(480);
    column->addWidget(picture_);
    column->addWidget(bar_);
    column->addWidget(info_);

    connect(player_, &PreviewPlayer::replaced, picture_, &PreviewView::setPlayer);
    player_->load(source_);

    bar_->winA = 0;
    bar_->winB = std::max(total_, 1.0);
    bar_->maxSpan = Stills::gifMax;
    // Pulled back so that a stretch of gifStart still fits before the end. Footage shorter than
    // that makes the difference negative, so the start becomes 0 and the end stops at total_.
    const double a = std::max(0.0, std::min(total_ - Stills::gifStart, at));
    bar_->setA(a);
    bar_->setB(std::min(a + Stills::gifStart, total_));
    was_ = {bar_->a(), bar_->b()};
    const QPointer<GifTrim> self(this);
    bar_->onChange = [self](double a, double b) {
        if (self) self->drag(a, b);
    };
    bar_->onDone = [self](double, double) {
        if (!self) return;
        self->held_ = false;
        self->loop();
    };

    watch_->setInterval(30);
    connect(watch_, &QTimer::timeout, this, &GifTrim::watch);
    watch_->start();
    describe();
    loop();
}

GifTrim::~GifTrim() = default;

std::vector<Core::Piece> GifTrim::pieces() const { return Stills::slice(source_, bar_->a(), bar_->b() - bar_->a()); }

void GifTrim::setShape(bool vertical) { picture_->setShape(vertical); }

void GifTrim::stop() {
    player_->pause();
    watch_->stop();
}

QString GifTrim::info() const { return info_->text(); }

void GifTrim::loop() {
    const QPointer<GifTrim> self(this);
    // While the new player is still on its way, the callback runs at once and play() only records
    // the wish. The timer test keeps a seek that ends after stop() from starting playback again.
    player_->seek(bar_->a(), 0, [self] {
        if (self && !self->held_ && self->watch_->isActive()) self->player_->play();
    });
}

void GifTrim::watch() {
    if (held_ || !player_->playing()) return;
    const double t = player_->time();
    // Reacts a little early at the end and tolerates a place slightly ahead of the start: for 4 to
    // 10 s it jumps back from 9.98 on, or before 3.7.
    if (t >= bar_->b() - 0.02 || t < bar_->a() - 0.3) player_->playFrom(bar_->a());
}

void GifTrim::drag(double a, double b) {
    held_ = true;
    player_->pause();
    describe();
    // The start wins when both ends move: 2 to 5 becoming 3 to 6 seeks 3, while becoming 2 to 6
    // seeks 6.
    const bool startMoved = std::abs(a - was_.first) > 0.001;
    was_ = {a, b};
    wanted_ = startMoved ? a : b;
    if (!seeking_) chase();
}

void GifTrim::chase() {
    // The release seeks to the start itself; a target left from the drag is no longer wanted.
    if (!wanted_ || !held_) {
        wanted_.reset();
        seeking_ = false;
        return;
    }
    seeking_ = true;
    // Emptied before the seek, because the callback can run inside seek() and would otherwise find
    // the same target again and again.
    const double t = *std::exchange(wanted_, std::nullopt);
    const QPointer<GifTrim> self(this);
    player_->seek(t, 0.1, [self] {
        if (self) self->chase();
    });
}

void GifTrim::describe() {
    const double length = bar_->b() - bar_->a();
    info_->setText(QString::number(length, 'f', 1) + QStringLiteral(" seconds from ") + TimeText::clock(base_ + bar_->a()) +
                   QStringLiteral(", about ") + QString::number(Stills::megabytes(length)) +
                   QStringLiteral(" MB. Drag the ends, up to ") + QString::number(int(Stills::gifMax)) +
                   QStringLiteral(" seconds."));
}
