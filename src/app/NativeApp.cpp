// The controller's construction and the window events it follows.
#include "app/NativeApp.h"

#include "browser/BusySheet.h"
#include "browser/ClipProgress.h"
#include "browser/EmptyCard.h"
#include "browser/MiniCalendar.h"
#include "core/ScanResult.h"
#include "edit/TimelineView.h"
#include "kit/CutBox.h"
#include "kit/Label.h"
#include "kit/Scrub.h"
#include "kit/TabsFlow.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "screens/UpdateSheet.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>

NativeApp::NativeApp()
    : holder(new QWidget),
      emptyCard(new EmptyCard),
      dropCard(new EmptyCard),
      barStack(new QWidget),
      scrub(new Scrub),
      timeLabel(Label::make(QString(), Theme::bodyMedium(14), Theme::fg)),
      status(Label::make(QString(), Theme::body(12), Theme::dim)),
      tabsStack(new TabsFlow),
      timeline(new TimelineView),
      tlInfo(Label::make(QString(), Theme::bodyMedium(13), Theme::fg)),
      tlBox(new CutBox),
      incBar(new QWidget),
      table(new ClipTable),
      calendar(new MiniCalendar),
      skimOn(Defaults::standard().boolean(QStringLiteral("skim")).value_or(false)),
      rowProgress(new ClipProgress) {}

NativeApp::~NativeApp() {
    // The views made here belong to the window once it is built; the others go with the
    // controller. The clip marker is handed back by the cell that carries it.
    const std::vector<QPointer<QWidget>> made{rowProgress, holder, emptyCard, dropCard, barStack, scrub,    timeLabel,
                                              status,      tabsStack, timeline, tlInfo, tlBox,    incBar, table,
                                              calendar};
    window.reset();
    for (const QPointer<QWidget>& view : made) delete view.data();
}

bool NativeApp::eventFilter(QObject* watched, QEvent* event) {
    if (!window) return false;
    QWidget* content = window->contentView();
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == content) relayout();
        break;
    case QEvent::LayoutRequest:
        // A view that sizes itself changed its natural size (a shown button, new text).
        if (watched == content || watched == sideView || watched == tlBox) relayout();
        break;
    case QEvent::MouseButtonRelease:
        if (aboutLinks_.contains(watched) && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            showAbout();
            return true;
        }
        break;
    default:
        break;
    }
    return false;
}
