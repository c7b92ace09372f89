/*
 * Builds the whole sheet in its constructor: a title, one row per Shortcuts::lines() entry in that
 * order, the footer, and the button that closes the sheet and answers Escape.
 */
#include "screens/ShortcutsSheet.h"

#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "screens/Kbd.h"
#include "screens/SheetParts.h"
#include "screens/Shortcuts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ShortcutsSheet::ShortcutsSheet(QWidget* host, QObject* parent) : Sheet(host, parent) {
    QWidget* content = panel();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(22, 34, 22, 22);
    stack->setSpacing(10);
    stack->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    stack->addWidget(SheetParts::title(QStringLiteral("SHORTCUTS"), 20, 1.2));
    for (const Shortcut& shortcut : Shortcuts::lines()) {
        auto* line = new QHBoxLayout;
        line->setSpacing(6);
        for (const QString& cap : shortcut.caps) line->addWidget(new Kbd(cap), 0, Qt::AlignVCenter);
        line->addWidget(Label::make(shortcut.text, Theme::body(13), Theme::fg), 0, Qt::AlignVCenter);
        // The stretch takes the spare width, so the caps and their text stay together at the left.
        line->addStretch(1);
        stack->addLayout(line);
    }
    auto* footer = new WrapLabel(Shortcuts::footer(), Theme::body(12), Theme::dim);
    // 470 fits within the 476 that the side margins leave of the panel's width (520 - 22 - 22).
    footer->setPreferredMaxWidth(470);
    stack->addWidget(footer);
    const QPointer<ShortcutsSheet> self(this);
    auto* done = new Btn(QStringLiteral("Done"), Btn::Style::primary, [self] {
        if (self) self->close();
    });
    stack->addWidget(done, 0, Qt::AlignLeft);
    setEscapeButton(done);
    // Measured last, since every row and the footer add to the height.
    content->setFixedSize(520, stack->heightForWidth(520));
}
