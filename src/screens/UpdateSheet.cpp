/*
 * Builds the sheet for one finished update check, with its contents chosen by the result's kind.
 * Each kind has one button from doneButton, which closes the sheet and answers Escape; a newer
 * version also gets one that opens the download and one that asks for the release notes. The
 * button handlers reach the sheet through a QPointer.
 */
#include "screens/UpdateSheet.h"

#include "kit/Btn.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "platform/Desktop.h"
#include "screens/SheetParts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

using SheetParts::centred;

UpdateSheet::UpdateSheet(QWidget* host, const UpdateCheck::Result& result, QObject* parent)
    : Sheet(host, parent) {
    QWidget* content = panel();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(40, 36, 40, 40);
    stack->setSpacing(16);
    // Becomes null once the sheet is destroyed, so a handler that runs later does nothing.
    const QPointer<UpdateSheet> self(this);
    // "Done" and "Later" close the sheet; so does Escape.
    auto doneButton = [this, self](const QString& title, Btn::Style style) {
        auto* button = new Btn(title, style, [self] {
            if (self) self->close();
        });
        setEscapeButton(button);
        return button;
    };
    using Kind = UpdateCheck::Result::Kind;
    switch (result.kind) {
    case Kind::current:
        stack->addWidget(centred(QStringLiteral("Zentrel is up to date."), Theme::head(20), Theme::fg), 0, Qt::AlignHCenter);
        stack->addWidget(centred(QStringLiteral("Version ") + UpdateCheck::myVersion(), Theme::body(12), Theme::dim), 0,
                         Qt::AlignHCenter);
        stack->addWidget(doneButton(QStringLiteral("Done"), Btn::Style::primary), 0, Qt::AlignHCenter);
        break;
    case Kind::failed:
        stack->addWidget(centred(QStringLiteral("Couldn't check for updates. Try again later."), Theme::head(18), Theme::fg),
                         0, Qt::AlignHCenter);
        stack->addWidget(doneButton(QStringLiteral("Done"), Btn::Style::primary), 0, Qt::AlignHCenter);
        break;
    case Kind::newer: {
        stack->addWidget(centred(QStringLiteral("Zentrel ") + result.version + QStringLiteral(" is ready"), Theme::head(20),
                                 Theme::fg),
                         0, Qt::AlignHCenter);
        // The feed's notes are optional, so judge() may leave them empty.
        const QString notes = result.notes.isEmpty() ? QStringLiteral("A new version is available.") : result.notes;
        stack->addWidget(centred(notes, Theme::body(13), Theme::dim), 0, Qt::AlignHCenter);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        buttons->addWidget(doneButton(QStringLiteral("Later"), Btn::Style::normal));
        // Copied for the handler, which runs at a click, when the constructor's reference to the
        // result may no longer be valid.
        const QUrl download = result.download;
        buttons->addWidget(new Btn(QStringLiteral("Download"), Btn::Style::primary, [self, download] {
            if (!self) return;
            Desktop::open(download);
            self->close();
        }));
        stack->addLayout(buttons);
        // Must follow addLayout(): setAlignment() only affects a layout that is already in the
        // stack.
        stack->setAlignment(buttons, Qt::AlignHCenter);
        stack->addWidget(new Btn(QStringLiteral("Release notes"), Btn::Style::plain, [self] {
                             if (!self) return;
                             self->close();
                             // Read at the click, so the owner can set onNotes after building the
                             // sheet.
                             if (self->onNotes) self->onNotes();
                         }),
                         0, Qt::AlignHCenter);
        break;
    }
    }
    // Margins of 40 on both sides leave 340 for the contents. The height is taken once the chosen
    // kind's widgets are all in.
    content->setFixedSize(420, stack->heightForWidth(420));
}
