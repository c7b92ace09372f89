/*
 * Keeps one slider bar on a content widget and turns each change of the knob into a stored amount
 * and a notice. show() clears earlier bars, sizes and places the new one, then filters the
 * content's events so that a resize places it again. The constructor reads the stored amount once;
 * after that, data flows only outwards through changed().
 */
#include "screens/GlassBar.h"

#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QSlider>
#include <algorithm>
#include <cmath>

namespace {
// A dark track filled with the accent colour up to a light round knob.
const char* sliderStyle =
    "QSlider::groove:horizontal { height: 4px; background: #343D44; border-radius: 2px; }"
    "QSlider::sub-page:horizontal { height: 4px; background: #4CC3D9; border-radius: 2px; }"
    "QSlider::handle:horizontal { background: #E4E9EC; width: 16px; height: 16px; margin: -6px 0;"
    " border-radius: 8px; }";
}  // namespace

GlassBar* GlassBar::show(QWidget* content) {
    if (!content) return nullptr;
    while (dismiss(content)) {}
    auto* bar = new GlassBar(content);
    bar->resize(bar->sizeHint());
    bar->place();
    content->installEventFilter(bar);
    bar->QWidget::show();
    bar->raise();
    return bar;
}

bool GlassBar::dismiss(QWidget* content) {
    if (!content) return false;
    const auto bars = content->findChildren<GlassBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bars.isEmpty()) return false;
    delete bars.first();
    return true;
}

GlassBar::GlassBar(QWidget* parent) : CutBox(parent), slider_(new QSlider(Qt::Horizontal)) {
    setCut(10);
    setFill(Theme::panel);
    setEdge(Theme::accent);

    slider_->setRange(0, steps);
    slider_->setTracking(true);  // reports while the knob moves
    // Set before the connection below, so opening the bar neither writes the default nor posts a
    // notice. A stored 0.25 puts the knob at 250.
    slider_->setValue(int(std::lround(std::clamp<qreal>(Theme::glassAmount(), 0, 1) * steps)));
    slider_->setFixedWidth(260);
    slider_->setStyleSheet(QString::fromLatin1(sliderStyle));
    connect(slider_, &QSlider::valueChanged, this, &GlassBar::changed);

    const QPointer<GlassBar> self(this);
    auto* done = new Btn(QStringLiteral("Done"), Btn::Style::primary, [self] {
        if (!self) return;
        // Off the window at once; deleted once the button's own click is over.
        self->hide();
        // Once detached, the bar is out of reach of dismiss(), and a resize of the content no
        // longer moves it.
        self->setParent(nullptr);
        self->deleteLater();
    });
    auto* frosted = Label::make(QStringLiteral("Frosted"), Theme::body(12), Theme::fg);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(18, 10, 12, 10);
    row->setSpacing(10);
    row->setSizeConstraint(QLayout::SetFixedSize);
    row->addWidget(Label::make(QStringLiteral("Clear"), Theme::body(12), Theme::fg));
    row->addWidget(slider_);
    row->addWidget(frosted);
    // The added 12 joins the layout's own spacing of 10 for a gap of 22.
    row->addSpacing(22 - row->spacing());
    row->addWidget(done);
}

void GlassBar::changed(int value) {
    // Stored before the notice, so a listener reading the default back finds the new amount. The
    // cast keeps 250 / 1000 from becoming 0.
    Defaults::standard().set(QStringLiteral("glassAmount"), double(value) / steps);
    Notify::post(Theme::glassAmountChanged);
}

void GlassBar::mousePressEvent(QMouseEvent* event) { event->accept(); }

void GlassBar::place() {
    const QWidget* content = parentWidget();
    if (!content) return;
    // Needs the bar's final size: in an 800 by 600 content, a 400 by 50 bar goes to (200, 528).
    move((content->width() - width()) / 2, content->height() - 22 - height());
}

bool GlassBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return CutBox::eventFilter(watched, event);
}
