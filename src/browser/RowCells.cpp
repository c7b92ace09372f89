/*
 * Builds the widget for one row of the recordings list, and answers the row's height and what
 * selecting it does. cell() picks one of four builders by testing the header flag, then the clip
 * index, then the camera, and each builder relies on the tests before it. A builder creates its
 * labels and controls as children of the cell, then hands place() a function that positions them
 * from the cell's size. Clicks leave through callbacks copied out of the context with the ids they
 * need, so no cell refers back to the row or the context.
 */
#include "browser/RowCells.h"

#include "browser/ClipProgress.h"
#include "browser/EventCell.h"
#include "browser/EventRow.h"
#include "browser/PlacedView.h"
#include "browser/RecordingList.h"
#include "browser/RowControls.h"
#include "kit/LineLabel.h"
#include "kit/Theme.h"

#include <QColor>
#include <algorithm>
#include <cmath>

namespace {
QSize natural(const QWidget* w) { return w->sizeHint(); }

// y of a view of height h centred on the vertical centre of `on`.
int centredOn(const QRect& on, int h) { return int(std::lround(on.center().y() + 0.5 - h / 2.0)); }

DisclosureView* disclosure(QWidget* cell, bool open, std::function<void()> onToggle) {
    auto* chevron = new DisclosureView(cell);
    chevron->setOpen(open);
    chevron->onToggle = std::move(onToggle);
    return chevron;
}

QWidget* headerCell(const Row& row) {
    auto* cell = new PlacedView;
    QColor colour = Theme::fg;
    colour.setAlphaF(0.82f);
    auto* label = new LineLabel(row.title, Theme::head(13), colour, cell);
    // Anchored to the bottom edge, so the gap under the text stays 4 whatever the font's height:
    // in a row 30 high, a label 16 high gets y 10.
    cell->place([label](const QSize& size) {
        const QSize s = natural(label);
        label->setGeometry(14, size.height() - 4 - s.height(), s.width(), s.height());
    });
    return cell;
}

QWidget* recordingCell(const Row& row, const RowCells::Context& context) {
    auto* cell = new EventCell;
    cell->star->setOn(row.fav);
    cell->star->setAlpha(row.fav ? 1 : 0);
    // The flag to store comes from the row as it was built, so a second click on the same cell
    // asks for the same value again; only a cell made from a new row asks for the opposite.
    cell->star->onToggle = [onFav = context.onFav, id = row.id, fav = row.fav] {
        if (onFav) onFav(id, !fav);
    };
    const bool several = row.clips >= 2;
    auto* title = new LineLabel(row.title, Theme::bodyMedium(15), Theme::fg, cell);
    auto* detail = new LineLabel(row.detail, Theme::body(12), Theme::dim, cell);
    const QString key0 = clipKey(row.id, 0);
    // With several clips the chevron opens the clip rows. With fewer there is no clip level to
    // show, so it toggles clip 0 and leads straight to that clip's camera rows.
    auto* chevron = several ? disclosure(cell, context.expanded.contains(row.id),
                                         [f = context.onToggleExpand, id = row.id] {
                                             if (f) f(id);
                                         })
                            : disclosure(cell, context.expandedClips.contains(key0), [f = context.onToggleClip, key0] {
                                  if (f) f(key0);
                              });
    LineLabel* reason = row.reason.isEmpty() ? nullptr : new LineLabel(row.reason, Theme::body(12), Theme::fg, cell);

    ClipProgress* progress = nullptr;
    // The loaded count decides here, not row.clips: a row that counts 3 clips of which 1 is loaded
    // gets no progress line.
    if (context.progress && context.loadedID && *context.loadedID == row.id && context.loadedCount >= 2) {
        progress = context.progress;
        cell->carry(progress);
        progress->line = detail;
        progress->plain = row.detail;
        // The record can be dereferenced because only day headers lack one, and cell() has sent
        // those to headerCell().
        progress->own = int(RecordingList::clipsThatPlay(*row.event).size());
        progress->setCount(context.loadedCount);
        progress->setAt(context.shownClip);
        progress->write();
    }

    cell->place([=](const QSize& size) {
        // The bar moves on to the next cell of this recording when the list is rebuilt.
        const bool carrying = progress && progress->parentWidget() == cell;
        const QSize ts = natural(title);
        const QRect t(34, 10, ts.width(), ts.height());
        title->setGeometry(t);
        QSize ds = natural(detail);
        QRect d;
        if (several) {
            // QRect::bottom() is the last row inside the rectangle, so + 1 gives the edge below it
            // and 3 is the gap: a title 20 high at y 10 has bottom 29, and the detail starts at
            // 33.
            d = QRect(34, t.bottom() + 1 + 3, ds.width(), ds.height());
        } else {
            // On the title's line the detail ends 30 from the right edge, 2 short of the chevron,
            // which takes the space from 28 to 6.
            d = QRect(size.width() - 30 - ds.width(), centredOn(t, ds.height()), ds.width(), ds.height());
        }
        // Carrying the progress line, the detail keeps to one line that ends 8 from the edge.
        if (carrying && d.right() + 1 > size.width() - 8) d.setRight(size.width() - 8 - 1);
        detail->setGeometry(d);
        chevron->setGeometry(size.width() - 6 - 22, centredOn(t, 22), 22, 22);
        if (reason) {
            const QSize rs = natural(reason);
            // With one clip the detail shares the title's line, so the reason follows the title
            // directly.
            const int top = several ? d.bottom() + 1 + 4 : t.bottom() + 1 + 6;
            reason->setGeometry(14, top, rs.width(), rs.height());
        }
        // The lower bound of 0 keeps the width from going negative in a cell narrower than 46.
        if (carrying) progress->setGeometry(34, size.height() - 2 - 2, std::max(0, size.width() - 34 - 12), 2);
    });
    return cell;
}

QWidget* clipCell(const Row& row, const RowCells::Context& context) {
    auto* cell = new PlacedView;
    auto* time = new LineLabel(row.title, Theme::bodyMedium(13), Theme::fg, cell);
    LineLabel* length = row.detail.isEmpty() ? nullptr : new LineLabel(row.detail, Theme::body(11), Theme::dim, cell);
    // Reached only with a clip index set, as cell() tests it first.
    const QString key = clipKey(row.id, *row.child);
    auto* chevron = disclosure(cell, context.expandedClips.contains(key), [f = context.onToggleClip, key] {
        if (f) f(key);
    });
    cell->place([=](const QSize& size) {
        const QSize ts = natural(time);
        time->setGeometry(46, (size.height() - ts.height()) / 2, ts.width(), ts.height());
        if (length) {
            const QSize ls = natural(length);
            length->setGeometry(size.width() - 34 - ls.width(), (size.height() - ls.height()) / 2, ls.width(), ls.height());
        }
        chevron->setGeometry(size.width() - 6 - 22, (size.height() - 22) / 2, 22, 22);
    });
    return cell;
}

QWidget* cameraCell(const Row& row) {
    auto* cell = new PlacedView;
    // The label is dimmed when this clip has no file from the camera.
    const bool has = row.angle && row.cams.count(*row.angle);
    auto* label = new LineLabel(row.title, Theme::body(12), has ? Theme::fg : Theme::dim, cell);
    cell->place([label](const QSize& size) {
        const QSize s = natural(label);
        label->setGeometry(70, (size.height() - s.height()) / 2, s.width(), s.height());
    });
    return cell;
}
}  // namespace

// Must agree with recordingCell() on when a row has several clips, or the detail line gets no
// room. A reason adds 18 in both layouts.
qreal RowCells::height(const Row& row) {
    if (row.header || row.child) return 30;
    const bool reason = !row.reason.isEmpty();
    if (row.clips < 2) return reason ? 56 : 38;
    return reason ? 74 : 56;
}

EventRow* RowCells::rowView(const Row& row, const QSet<QString>& fsdEvents) {
    if (row.header) return nullptr;
    auto* view = new EventRow;
    // Clip and camera rows carry the recording's id too, so the id alone would mark them as well.
    view->setFsd(row.isRecording() && fsdEvents.contains(row.id));
    return view;
}

QWidget* RowCells::cell(const Row& row, const Context& context) {
    if (row.header) return headerCell(row);
    if (!row.child) return recordingCell(row, context);
    if (!row.angle) return clipCell(row, context);
    return cameraCell(row);
}

RowCells::Pick RowCells::pickFor(const Row& row, const std::optional<QString>& currentEventID, const SlotOf& slotOf) {
    Pick pick;
    if (!row.event) return pick;
    if (row.child) {
        // Only a clip that slotOf finds on the playing timeline can be sought. If slotOf is empty
        // or has no slot for it, the pick falls through to opening the recording at that clip.
        const std::optional<int> slot =
            currentEventID && *currentEventID == row.id && slotOf ? slotOf(*row.child) : std::nullopt;
        if (slot) {
            pick.kind = Pick::Kind::seek;
            pick.clip = row.child;
            pick.slot = slot;
            // A seek names the camera only if it has a file in this clip; the open below passes it
            // on without that test.
            if (row.angle && row.cams.count(*row.angle)) pick.camera = row.angle;
            return pick;
        }
        pick.setsPending = true;
        pick.clip = row.child;
        pick.camera = row.angle;
    }
    pick.kind = Pick::Kind::open;
    return pick;
}
