/*
 * Covers the content widget with a dimmed layer and a panel that announces a saved file. show()
 * removes earlier cards, sizes the new one to the content and calls begin(), which starts the
 * timer. tick() lights the mark step by step, then sets off the sparks and the words, and counts
 * the age that ends the card. Timeout, buttons, a press outside the panel and dismiss() all end in
 * leave(), which fades the card out and deletes it.
 */
#include "exporter/SavedCard.h"

#include "exporter/Sparks.h"
#include "kit/Btn.h"
#include "kit/CutBox.h"
#include "kit/Label.h"
#include "kit/LineLabel.h"
#include "kit/MarkView.h"
#include "kit/Theme.h"
#include "platform/Desktop.h"

#include <QEvent>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {
constexpr double kTick = 1.0 / 30;
constexpr double kStay = 10;     // seconds shown without the pointer on the panel
constexpr double kLitStep = 0.24;

double opacityOf(QWidget* view) {
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    return effect ? effect->opacity() : 1;
}

// An opaque view has no effect at all: effects nested in effects do not paint.
void setOpacity(QWidget* view, double opacity) {
    if (opacity >= 1) {
        view->setGraphicsEffect(nullptr);
        return;
    }
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(view);
        view->setGraphicsEffect(effect);
    }
    effect->setOpacity(opacity);
}
}  // namespace

QString SavedCard::kindOf(const QString& path) {
    if (path.endsWith(QLatin1String(".gif"))) return QStringLiteral("GIF");
    if (path.endsWith(QLatin1String(".png"))) return QStringLiteral("photo");
    return QStringLiteral("video");
}

SavedCard* SavedCard::show(const QString& path, QWidget* content) {
    if (!content) return nullptr;
    // Detached from the content at once, since deleteLater() keeps the old card alive until the
    // event loop runs and dismiss() could find it first.
    for (SavedCard* old : content->findChildren<SavedCard*>(QString(), Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
        old->setParent(nullptr);
    }
    auto* card = new SavedCard(path, content);
    card->setGeometry(content->rect());
    content->installEventFilter(card);
    // Qualified because the static show() of this class hides the one of QWidget.
    card->QWidget::show();
    card->raise();
    card->begin();
    return card;
}

bool SavedCard::dismiss(QWidget* content) {
    if (!content) return false;
    const auto cards = content->findChildren<SavedCard*>(QString(), Qt::FindDirectChildrenOnly);
    // A card already fading out counts as none.
    if (cards.isEmpty() || cards.first()->leaving_) return false;
    cards.first()->leave();
    return true;
}

SavedCard::SavedCard(const QString& path, QWidget* parent)
    : QWidget(parent), path_(path), card_(new CutBox(this)), mark_(new MarkView), timer_(new QTimer(this)) {
    card_->setCut(18);
    card_->setFill(Theme::panel);
    card_->setEdge(Theme::line);
    card_->setTopBar(Theme::accent);
    card_->onPointer = [this](bool inside) {
        // Leaving the panel gives at least 4 s more before the card goes by itself.
        if (hover_ && !inside) age_ = std::min(age_, 6.0);
        hover_ = inside;
    };

    QLabel* title = Label::make(QStringLiteral("SAVED"), Theme::head(44), Theme::fg);
    QLabel* message =
        Label::make(QStringLiteral("Your ") + kindOf(path) + QStringLiteral(" is ready."), Theme::body(15), Theme::fg);
    auto* name = new LineLabel(QFileInfo(path).fileName(), Theme::body(12), Theme::dim);
    name->setElideMode(Qt::ElideMiddle);
    name->setMaximumWidth(360);
    name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    const QPointer<SavedCard> self(this);
    auto* buttons = new QWidget;
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new Btn(QStringLiteral("Back to editor"), Btn::Style::normal, [self] {
        if (self) self->leave();
    }));
    auto* reveal = new Btn(QStringLiteral("Show in Folder"), Btn::Style::primary, [self] {
        if (!self) return;
        Desktop::reveal({self->path_});
        self->leave();
    });
    reveal->setPad(44);
    row->addWidget(reveal);

    auto* column = new QVBoxLayout(card_);
    column->setContentsMargins(0, 36, 0, 28);
    column->setSpacing(6);
    mark_->setFixedSize(124, 124);
    column->addWidget(mark_, 0, Qt::AlignHCenter);
    // The column already puts 6 between widgets, so a gap of 20 is written as 20 less 6.
    column->addSpacing(20 - 6);
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addSpacing(2 - 6);
    column->addWidget(message, 0, Qt::AlignHCenter);
    column->addWidget(name, 0, Qt::AlignHCenter);
    column->addSpacing(24 - 6);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    words_ = {title, message, name, buttons};
    card_->setFixedSize(440, column->sizeHint().height());

    // Cut to 33 whole milliseconds, while each tick counts 1/30 s, so the stay of 10 s lasts about
    // 9.9 s.
    timer_->setInterval(int(kTick * 1000));
    connect(timer_, &QTimer::timeout, this, &SavedCard::tick);
}

bool SavedCard::eventFilter(QObject* watched, QEvent* event) {
    // The content's resize is passed on to the card, whose own resize event then centres the panel
    // again.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    if (watched == this && event->type() == QEvent::Resize)
        card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    return QWidget::eventFilter(watched, event);
}

void SavedCard::begin() {
    installEventFilter(this);
    // Centred by hand, as the card got its first size before this filter was there to see it.
    card_->move((width() - card_->width()) / 2, (height() - card_->height()) / 2);
    reduced_ = Desktop::reduceMotion();
    if (reduced_) {
        mark_->setLit(6);
    } else {
        mark_->setLit(0);
        setOpacity(this, 0);
        // The words stay hidden until tick() finds the mark fully lit. With reduced motion they
        // are not hidden at all, and tick() skips the reveal.
        for (QWidget* word : words_) setOpacity(word, 0);
        fade(this, 1, 0.25);
    }
    timer_->start();
}

void SavedCard::tick() {
    // A replaced card has lost its parent but may still tick before it is deleted.
    if (!parentWidget()) {
        timer_->stop();
        return;
    }
    const std::optional<double> lit = mark_->lit();
    // From 0 it takes 25 ticks, about 0.8 s, to reach 6, longer than the card's entrance fade of
    // 0.25 s. So the card's own opacity effect is normally gone before the words begin theirs.
    if (lit && *lit < 6) mark_->setLit(std::min(*lit + kLitStep, 6.0));
    const bool allLit = !mark_->lit() || *mark_->lit() >= 6;
    if (!reduced_ && !burst_ && allLit) {
        burst_ = true;
        celebrate();
    }
    if (!hover_) {
        age_ += kTick;
        if (age_ >= kStay) leave();
    }
}

void SavedCard::celebrate() {
    for (size_t i = 0; i < words_.size(); ++i) {
        // The four words start after 50, 150, 250 and 350 ms, so the last is fully shown at about
        // 750.
        QTimer::singleShot(int(50 + 100 * i), this, [this, word = QPointer<QWidget>(words_[i])] {
            if (word) fade(word, 1, 0.4);
        });
    }
    Sparks::burst(this, mark_->mapTo(this, QRectF(mark_->rect()).center()), 30);
}

QVariantAnimation* SavedCard::fade(QWidget* view, double to, double seconds) {
    auto* animation = new QVariantAnimation(view);
    animation->setStartValue(opacityOf(view));
    animation->setEndValue(to);
    animation->setDuration(int(seconds * 1000));
    connect(animation, &QVariantAnimation::valueChanged, view,
            [view](const QVariant& value) { setOpacity(view, value.toDouble()); });
    // The animation deletes itself when it ends, so the returned pointer serves for connecting to
    // it right away, not for keeping.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

void SavedCard::leave() {
    // Several ways lead here, and a second call would start another fade and another deletion.
    if (leaving_) return;
    leaving_ = true;
    timer_->stop();
    connect(fade(this, 0, 0.3), &QAbstractAnimation::finished, this, [this] {
        hide();
        deleteLater();
    });
}

void SavedCard::paintEvent(QPaintEvent*) {
    QColor dim = Theme::bg;
    dim.setAlphaF(0.78f);
    QPainter(this).fillRect(rect(), dim);
}

void SavedCard::mousePressEvent(QMouseEvent* event) {
    // Accepted so that the press does not travel on to the content beneath; on a bare part of the
    // panel it does nothing more.
    event->accept();
    if (!card_->geometry().contains(event->position().toPoint())) leave();
}

void SavedCard::wheelEvent(QWheelEvent* event) { event->accept(); }
