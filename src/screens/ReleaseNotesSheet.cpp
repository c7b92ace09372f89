/*
 * Builds a fixed-size sheet from a JSON list of release notes. readEntries() turns the list into
 * entries, and listOf() stacks them as labels at computed positions in one column, adding up its
 * height on the way. The constructor puts that column into a scroll area that fills the space
 * between the title and the Done button, so both have to be placed before it.
 */
#include "screens/ReleaseNotesSheet.h"

#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/LineLabel.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "kit/ThinScroller.h"
#include "screens/SheetParts.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace {
constexpr int panelWidth = 460, panelHeight = 420;
constexpr int notesWidth = 376;

// The list's column: entries stacked from the top, each a version, its date and its notes.
QWidget* listOf(const std::vector<ReleaseNotesSheet::Entry>& entries) {
    // Made without a parent; setWidget() in the constructor hands it to the scroll area, which
    // then owns it.
    auto* document = new QWidget;
    int y = 4;
    for (const auto& entry : entries) {
        auto* version = new LineLabel(entry.version, Theme::head(16), Theme::fg, document);
        version->setGeometry(4, y, 90, 22);
        auto* date = new LineLabel(entry.date, Theme::body(12), Theme::dim, document);
        date->setGeometry(96, y + 3, 200, 18);
        // The running top moves by 26 for the heading line, then by the wrapped height of the
        // notes and a gap of 20: notes 40 high put the next entry at 4 + 26 + 40 + 20 = 90.
        y += 26;
        QColor ink = Theme::fg;
        ink.setAlphaF(0.9f);
        auto* notes = new WrapLabel(entry.notes, Theme::body(13), ink, document);
        notes->setPreferredMaxWidth(notesWidth);
        const int h = notes->heightForWidth(notesWidth);
        notes->setGeometry(4, y, notesWidth, h);
        y += h + 20;
    }
    if (entries.empty()) {
        auto* none = new WrapLabel(QStringLiteral("No notes yet."), Theme::body(13), Theme::dim, document);
        none->setPreferredMaxWidth(380);
        none->setGeometry(4, 4, 380, 20);
        y = 32;
    }
    // No layout sizes the column, so it gets its full height here for the scroll area to scroll
    // over. Its 396 fit into the scroll area's 412, which matters as the horizontal bar is off.
    document->setFixedSize(396, std::max(40, y));
    return document;
}
}  // namespace

std::vector<ReleaseNotesSheet::Entry> ReleaseNotesSheet::readEntries(const QString& path) {
    const auto doc = SheetParts::bundledJson(path);
    if (!doc || !doc->isArray()) return {};
    std::vector<Entry> entries;
    for (const QJsonValue& item : doc->array()) {
        if (!item.isObject()) return {};
        const QJsonObject object = item.toObject();
        for (const QJsonValue& value : object)
            if (!value.isString()) return {};
        // Comes after the check of the values, so even an object that would be left out voids the
        // whole list when one of its values is not a string.
        if (!object.contains(QStringLiteral("version")) || !object.contains(QStringLiteral("notes"))) continue;
        entries.push_back({object.value(QStringLiteral("version")).toString(), object.value(QStringLiteral("date")).toString(),
                           object.value(QStringLiteral("notes")).toString()});
    }
    return entries;
}

ReleaseNotesSheet::ReleaseNotesSheet(QWidget* host, const QString& path, QObject* parent)
    : Sheet(host, parent), scroll_(new QScrollArea) {
    QWidget* content = panel();
    content->setFixedSize(panelWidth, panelHeight);

    QLabel* title = SheetParts::title(QStringLiteral("RELEASE NOTES"), 20, 1.2);
    title->setParent(content);
    title->move(28, 34);
    title->resize(title->sizeHint());

    // The button's callback holds the sheet weakly, so a click after the sheet has gone does
    // nothing.
    const QPointer<ReleaseNotesSheet> self(this);
    auto* done = new Btn(QStringLiteral("Done"), Btn::Style::primary, [self] {
        if (self) self->close();
    }, content);
    setEscapeButton(done);
    const QSize doneSize = done->sizeHint();
    done->setGeometry(panelWidth - 28 - doneSize.width(), panelHeight - 22 - doneSize.height(), doneSize.width(),
                      doneSize.height());

    scroll_->setParent(content);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBar(new ThinScroller);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setWidget(listOf(readEntries(path)));
    // Has to follow setWidget(), which turns the background filling of its widget on.
    scroll_->widget()->setAutoFillBackground(false);
    // QRect::bottom() is the last row inside the rectangle, so 1 is added to reach the edge, then
    // a gap of 16. The same gap is kept above the Done button.
    const int top = title->geometry().bottom() + 1 + 16;
    scroll_->setGeometry(28, top, panelWidth - 28 - 20, done->y() - 16 - top);
}
