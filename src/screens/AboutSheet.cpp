/*
 * Builds a modal-style column of centred texts and two buttons inside the sheet's panel, all of it
 * in the constructor. The privacy button asks for the page address at each click and opens it only
 * if it is valid, while the other button closes the sheet. The panel gets its fixed size last,
 * once every row is in the layout.
 */
#include "screens/AboutSheet.h"

#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "platform/Desktop.h"
#include "screens/SheetParts.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using SheetParts::centred;

namespace {
constexpr const char* siteHost = ZENTREL_SITE_HOST;
}  // namespace

QString AboutSheet::versionLine(const QString& version) {
    return QStringLiteral("Version ") + (version.isEmpty() ? QStringLiteral("dev") : version);
}

QUrl AboutSheet::privacyPage() {
    QUrl page(QStringLiteral("https://") + QLatin1String(siteHost) + QStringLiteral("/privacy"), QUrl::StrictMode);
    // An address without a host gives a default QUrl, which is invalid, so the privacy button then
    // does nothing.
    if (page.host().isEmpty()) return {};
    return page;
}

AboutSheet::AboutSheet(QWidget* host, QObject* parent) : Sheet(host, parent) {
    QWidget* content = panel();
    auto* stack = new QVBoxLayout(content);
    stack->setContentsMargins(30, 36, 30, 34);
    stack->setSpacing(14);
    stack->addWidget(SheetParts::title(QStringLiteral("Zentrel"), 22, 0.8), 0, Qt::AlignHCenter);
    stack->addWidget(centred(versionLine(QStringLiteral(ZENTREL_VERSION)), Theme::body(12), Theme::dim), 0,
                     Qt::AlignHCenter);
    stack->addWidget(centred(QStringLiteral("Designed and built by\nthe Zentrel team\n") + QLatin1String(siteHost),
                             Theme::body(13), Theme::dim),
                     0, Qt::AlignHCenter);
    stack->addWidget(centred(QStringLiteral("\u00A9 2026 Zentrel\nNot affiliated with Tesla, Inc."), Theme::body(12),
                             Theme::dim),
                     0, Qt::AlignHCenter);
    stack->addWidget(new Btn(QStringLiteral("Privacy policy"), Btn::Style::plain, [] {
        const QUrl page = privacyPage();
        if (page.isValid()) Desktop::open(page);
    }), 0, Qt::AlignHCenter);
    // The guarded pointer turns null when the sheet is destroyed, so a late click finds nothing to
    // close.
    const QPointer<AboutSheet> self(this);
    auto* done = new Btn(QStringLiteral("Done"), Btn::Style::primary, [self] {
        if (self) self->close();
    });
    stack->addWidget(done, 0, Qt::AlignHCenter);
    setEscapeButton(done);
    // The height is worked out for the width of 400 and must come after the last row is added, or
    // that row would not be counted.
    content->setFixedSize(400, stack->heightForWidth(400));
}
