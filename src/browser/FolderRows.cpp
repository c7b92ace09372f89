/*
 * Draws the folder picker's rows and receives its drops. FolderRow paints icon, name and badge
 * from values fixed at construction, over the background that FolderRowBg fills in. PickerDrop
 * keeps one flag for a drag in progress, which drives its outline, and passes a dropped URL to
 * onDrop.
 */
#include "browser/FolderRows.h"

#include "browser/DropView.h"
#include "kit/Paint.h"
#include "kit/Theme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

FolderRow::FolderRow(const QString& name, bool tesla, std::optional<QString> note, QWidget* parent)
    : QWidget(parent), name(name), tesla(tesla), note(std::move(note)) {}

std::optional<QString> FolderRow::badge() const {
    // A note wins over the default, so a recent folder reads "Recent" in the accent colour.
    if (tesla) return note.value_or(QStringLiteral("TeslaCam"));
    return note;
}

void FolderRow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal mid = height() / 2.0;
    p.fillPath(cutBezier(QRectF(12, mid - 7, 18, 14), 4), tesla ? Theme::accent : Theme::dim);
    const QFont nameFont = Theme::bodyMedium(13);
    Paint::text(p, QPointF(42, mid - Paint::textSize(name, nameFont).height() / 2), name, nameFont, Theme::fg);
    if (const auto text = badge()) {
        const QFont font = Theme::body(11);
        const QSizeF size = Paint::textSize(*text, font);
        // The badge ends 20 from the right edge: in a row 500 wide, a badge 60 wide starts at 420.
        Paint::text(p, QPointF(width() - 20 - size.width(), mid - size.height() / 2), *text, font,
                    tesla ? Theme::accent : Theme::dim);
    }
}

void FolderRowBg::drawRow(QPainter& p) {
    p.fillRect(rect(), Theme::bg);
    p.fillRect(QRect(0, 0, width(), 1), Theme::line);
}

PickerDrop::PickerDrop(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

void PickerDrop::setOver(bool on) {
    over_ = on;
    update();
}

void PickerDrop::dragEnterEvent(QDragEnterEvent* event) {
    setOver(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void PickerDrop::dragLeaveEvent(QDragLeaveEvent*) { setOver(false); }

void PickerDrop::dropEvent(QDropEvent* event) {
    // A drop is not followed by a leave event, so the outline is cleared here, before the early
    // return.
    setOver(false);
    const QList<QUrl> urls = DropView::urls(event->mimeData());
    if (urls.isEmpty()) return event->ignore();
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDrop) onDrop(urls.first());
}

void PickerDrop::paintEvent(QPaintEvent*) {
    if (!over_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Theme::accent, 3));
    p.setBrush(Qt::NoBrush);
    // The pen reaches 1.5 to each side of the line, so an inset of 2 keeps the whole stroke inside
    // the widget.
    p.drawRect(QRectF(rect()).adjusted(2, 2, -2, -2));
}
