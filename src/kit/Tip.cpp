/*
 * Builds a label box in the widget that Overlay picks as host and remembers it in one file-level
 * pointer. Showing first takes down the box before it, so at most one is current, even when no
 * host is found.
 */
#include "kit/Tip.h"

#include "kit/CutBox.h"
#include "kit/Overlay.h"
#include "kit/Theme.h"

#include <QLabel>
#include <QPointer>

namespace {
// Turns null by itself when the box is destroyed along with its host.
QPointer<CutBox> shown;
}

void Tip::show(const QString& text, QPoint near, const QWidget* source) {
    hide();
    QWidget* host = Overlay::host(source, near);
    if (!host) return;
    auto* box = new CutBox(host);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFill(Theme::rgb(0x1F262B));
    box->setCut(6);
    box->setEdge(Theme::line);
    auto* label = new QLabel(text, box);
    label->setTextFormat(Qt::PlainText);  // texts from files (a reason, a name) are never markup
    label->setFont(Theme::bodyMedium(12));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Theme::fg);
    label->setPalette(palette);
    const QSize fitted = label->sizeHint();
    label->setGeometry(QRect(QPoint(10, 6), fitted));
    const QPoint p = host->mapFromGlobal(near);
    // The extra 20 by 12 gives the label equal margins, 10 at the sides and 6 above and below: a
    // 100 by 15 text makes a 120 by 27 box.
    box->setGeometry(Overlay::place(fitted + QSize(20, 12), p.x() + 12, p.y() + 6, p.y() - 6, host->rect()));
    box->show();
    box->raise();
    shown = box;
}

void Tip::hide() {
    if (shown) {
        shown->hide();  // at once; the deletion waits for the event loop
        shown->deleteLater();
    }
    shown = nullptr;
}

QWidget* Tip::current() { return shown; }
