#pragma once
// Mouse events go through the window, so the widget under the pointer is found as on a desktop.
#define QTEST_QPA_MOUSE_HANDLING
#include <QTest>

#include "support/HostWindow.h"
#include "support/Pictures.h"

#include <QColor>
#include <QImage>
#include <QWidget>
#include <memory>


#include "kit/Btn.h"
#include "kit/Label.h"

#include <QStringList>

// The texts of a sheet's wrapping labels, in the order they were made.
inline QStringList wrapTexts(QWidget* panel) {
    QStringList out;
    for (auto* label : panel->findChildren<WrapLabel*>()) out << label->text();
    return out;
}

// The button of that title within `panel`, else null.
inline Btn* buttonOn(QWidget* panel, const QString& title) {
    for (auto* b : panel->findChildren<Btn*>())
        if (b->title() == title) return b;
    return nullptr;
}
