/*
 * Reduces a drag to its local files and reports it through two callbacks, refusing a drag that has
 * none.
 */
#include "browser/DropView.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>

DropView::DropView(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }

QList<QUrl> DropView::urls(const QMimeData* data) {
    QList<QUrl> files;
    if (!data || !data->hasUrls()) return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files << url;
    return files;
}

void DropView::dragEnterEvent(QDragEnterEvent* event) {
    if (urls(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    if (onHover) onHover(true);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void DropView::dragLeaveEvent(QDragLeaveEvent*) {
    if (onHover) onHover(false);
}

void DropView::dropEvent(QDropEvent* event) {
    // Hovering ends before the files are checked, so a refused drop clears it too.
    if (onHover) onHover(false);
    const QList<QUrl> files = urls(event->mimeData());
    if (files.isEmpty()) {
        event->ignore();
        return;
    }
    // Copy is set explicitly so that the drag's source is not told its files were moved.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (onDrop) onDrop(files);
}
