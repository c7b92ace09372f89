#include "kit/Overlay.h"

#include <QApplication>

QWidget* Overlay::host(const QWidget* source, QPoint global) {
    if (source) return source->window();
    if (QWidget* under = QApplication::topLevelAt(global)) return under;
    return QApplication::activeWindow();
}
