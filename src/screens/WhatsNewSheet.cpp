/*
 * Decides whether notes are owed for a new version, and builds the sheet that shows them. due()
 * compares the stored version with the running one and returns the notes; the constructor only
 * displays the text it is given and leaves the stored version alone.
 */
#include "screens/WhatsNewSheet.h"

#include "kit/Btn.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "screens/SheetParts.h"
#include "screens/UpdateCheck.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPointer>
#include <QVBoxLayout>

using SheetParts::centred;

namespace {
const QString lastSeenKey = QStringLiteral("lastSeenVersion");
}  // namespace

WhatsNewSheet::WhatsNewSheet(QWidget* host, const QString& version, const QString& notes, QObject* parent)
    : Sheet(host, parent) {
    QWidget* content = panel();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(40, 36, 40, 40);
    stack->setSpacing(14);
    stack->addWidget(centred(QStringLiteral("Zentrel ") + version, Theme::head(20), Theme::fg), 0, Qt::AlignHCenter);
    stack->addWidget(centred(QStringLiteral("What's new"), Theme::body(12), Theme::dim), 0, Qt::AlignHCenter);
    stack->addWidget(centred(notes, Theme::body(14), Theme::fg), 0, Qt::AlignHCenter);

    const QPointer<WhatsNewSheet> self(this);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addWidget(new Btn(QStringLiteral("Release notes"), Btn::Style::normal, [self] {
        if (!self) return;
        self->close();
        // Looked up at the click, so onNotes may be set after construction.
        if (self->onNotes) self->onNotes();
    }));
    auto* done = new Btn(QStringLiteral("Done"), Btn::Style::primary, [self] {
        if (self) self->close();
    });
    buttons->addWidget(done);
    setEscapeButton(done);
    stack->addLayout(buttons);
    stack->setAlignment(buttons, Qt::AlignHCenter);
    content->setFixedSize(420, stack->heightForWidth(420));
}

std::optional<QString> WhatsNewSheet::due(const QString& mine, bool introShown, const QString& path) {
    Defaults& defaults = Defaults::standard();
    const std::optional<QString> last = defaults.string(lastSeenKey);
    // isNewer() ignores what follows a dash, so going from "1.2-beta" to "1.2" offers nothing.
    // Because an older version is stored too, going back from 1.3 to 1.2 and then up again offers
    // the 1.3 notes once more.
    if (!last || *last == mine || !UpdateCheck::isNewer(mine, *last)) {
        defaults.set(lastSeenKey, mine);
        return std::nullopt;
    }
    if (introShown) return std::nullopt;
    defaults.set(lastSeenKey, mine);
    const auto doc = SheetParts::bundledJson(path);
    // A missing or non-object document gives a null value, which the isString() test below turns
    // away.
    const QJsonValue notes = doc && doc->isObject() ? doc->object().value(QStringLiteral("notes")) : QJsonValue();
    if (!notes.isString() || notes.toString().isEmpty()) return std::nullopt;
    return notes.toString();
}
