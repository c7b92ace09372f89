/*
 * Runs a folder chooser that is both the controller and the row source of its table. The field
 * dir_ holds the state: empty means the places are listed, a value means that folder is.
 * goPlaces() and go() switch between the two by refilling entries_, setting the path line, buttons
 * and hint, and calling reload(), which makes the table ask for its rows again. The Open button, a
 * double click on footage and a drop all end in pick(), which stores the folder, closes the sheet
 * and then reports the path.
 */
#include "browser/FolderPicker.h"

#include "browser/FolderRows.h"
#include "kit/Btn.h"
#include "kit/Label.h"
#include "kit/LineLabel.h"
#include "kit/Paint.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "kit/ThinScroller.h"
#include "platform/Defaults.h"
#include "platform/Volumes.h"

#include <QCollator>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace {
// The picker has its Places sidebar.
constexpr bool kSidebar = true;

QString home() { return QDir::homePath(); }

// The added slash keeps siblings apart: "/home/alice" is not within "/home/al", while "/home/al/x"
// is.
bool within(const QString& path, const QString& root) { return path == root || path.startsWith(root + u'/'); }

// The system's temporary folder: folders there are not offered as places or start folders.
bool inTemp(const QString& path) { return within(path, QDir::tempPath()); }

bool exists(const QString& path) { return QFileInfo::exists(path); }

QStringList storedRecent() {
    return Defaults::standard().stringList(FolderPicker::recentKey()).value_or(QStringList());
}

// Gives an empty string for "/", which is how drives() comes to leave out the root mount.
QString lastComponent(const QString& path) { return QFileInfo(path).fileName(); }

FolderPicker::Entry entry(const QString& name, const QString& path, bool tesla, std::optional<QString> note) {
    return {name, QUrl::fromLocalFile(path), tesla, std::move(note)};
}

QString parentOf(const QString& path) {
    QString parent = QFileInfo(path).path();
    return parent.isEmpty() ? QStringLiteral("/") : parent;
}
}  // namespace

const QSet<QString>& FolderPicker::skip() {
    static const QSet<QString> names{"Macintosh HD", "Recovery", "Preboot", "VM", "Update", "Data"};
    return names;
}

// Puts the path first and drops its older copy, so stored A, B, C with B picked gives B, A, C.
// With five other folders stored, the last one falls off.
QStringList FolderPicker::remembered(const QStringList& stored, const QString& path) {
    QStringList list{path};
    for (const QString& old : stored)
        if (old != path) list << old;
    if (list.size() > maxRecent) list = list.mid(0, maxRecent);
    return list;
}

QString FolderPicker::abbreviated(const QString& path) {
    const QString h = home();
    // A home of "/" is excluded, as the root itself would otherwise be shown as "~".
    if (!h.isEmpty() && h != u"/" && within(path, h)) return u'~' + path.mid(h.size());
    return path;
}

QStringList FolderPicker::drives(const QStringList& mountPoints) {
    QStringList points;
    for (const QString& point : mountPoints) {
        const QString name = lastComponent(point);
        if (name.isEmpty() || name.startsWith(u'.') || skip().contains(name) || name.startsWith(QStringLiteral("Zentrel ")))
            continue;
        points << point;
    }
    return points;
}

bool FolderPicker::backToPlaces(const QString& path, const QStringList& drives) {
    return path == u"/" || path == home() || drives.contains(path);
}

// The order of the passes is the order on screen, and fillSide() builds the sidebar from the same
// list. The paths are only tested for existence here, so a stored folder on an absent drive is
// passed over but stays in the stored list.
std::vector<FolderPicker::Entry> FolderPicker::places(const QStringList& drives) {
    std::vector<Entry> list;
    for (const QString& point : drives) {
        const QString footage = point + QStringLiteral("/TeslaCam");
        if (exists(footage)) list.push_back(entry(lastComponent(point), footage, true, QStringLiteral("TeslaCam footage")));
    }
    for (const QString& path : storedRecent()) {
        if (!exists(path)) continue;
        // Compares by path, so a recent "/media/CAR/TeslaCam" already listed as that drive's
        // footage is not repeated.
        const bool listed = std::any_of(list.begin(), list.end(), [&](const Entry& e) { return e.url.toLocalFile() == path; });
        if (listed) continue;
        // The parent's name comes first, as in "CAR / TeslaCam", because many recent folders can
        // share the same last name. Passing true marks the entry as footage, so a double click
        // picks it at once.
        list.push_back(entry(lastComponent(parentOf(path)) + QStringLiteral(" / ") + lastComponent(path), path, true,
                             QStringLiteral("Recent")));
    }
    for (const QString& point : drives)
        if (!exists(point + QStringLiteral("/TeslaCam"))) list.push_back(entry(lastComponent(point), point, false, QStringLiteral("Drive")));
    // The system disk: footage copied anywhere outside the home folder and the drives.
    list.push_back(entry(QStringLiteral("Computer"), QStringLiteral("/"), false, QStringLiteral("Drive")));
    for (const char* name : {"Videos", "Desktop", "Downloads", "Documents"}) {
        const QString path = home() + u'/' + QLatin1String(name);
        if (exists(path)) list.push_back(entry(QLatin1String(name), path, false, std::nullopt));
    }
    list.push_back(entry(QStringLiteral("Home"), home(), false, std::nullopt));
    return list;
}

FolderPicker::Listing FolderPicker::listing(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                               QDir::NoSort);
    names.erase(std::remove_if(names.begin(), names.end(), [](const QString& n) { return n.startsWith(u'.'); }),
                names.end());
    // The C locale has no collation rules (and Qt then ignores numeric mode): use English ones.
    const QLocale locale = QLocale().language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : QLocale();
    QCollator collator(locale);
    // Compares runs of digits as numbers, so "Clip 2" comes before "Clip 10".
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    Listing result;
    // For "/" the base is empty, which gives "/home" and not "//home". Paths are compared as text
    // with the home folder and the drives, so a doubled slash would break those matches.
    const QString base = folder == u"/" ? QString() : folder;
    for (const QString& name : names) {
        const QString path = base + u'/' + name;
        // Videos are only counted, for the hint in go(); they never become entries. Lower-casing
        // makes ".MP4" count too.
        if (name.toLower().endsWith(QStringLiteral(".mp4"))) ++result.videos;
        if (!QFileInfo(path).isDir()) continue;
        // A copy of the footage under another name is still recognised by the RecentClips folder
        // inside it.
        const bool tesla = name == u"TeslaCam" || exists(path + QStringLiteral("/RecentClips"));
        result.entries.push_back(entry(name, path, tesla, std::nullopt));
    }
    return result;
}

FolderPicker::FolderPicker(QWidget* host, const QString& title, const std::optional<QString>& start,
                           const QString& button, MountSource mounts, QObject* parent)
    : QObject(parent),
      heading_(title),
      mounts_(mounts ? std::move(mounts) : MountSource([] { return Volumes::mounted(); })),
      sidebar_(kSidebar),
      sheet_(new Sheet(host, this)),
      content_(new PickerDrop),
      side_(new QWidget),
      table_(new ClipTable),
      scroll_(new QScrollArea),
      pathLabel_(new LineLabel(QString(), Theme::body(12), Theme::dim)) {
    QWidget* panel = sheet_->panel();
    panel->setFixedSize(sidebar_ ? 760 : 560, 520);
    auto* fill = new QVBoxLayout(panel);
    fill->setContentsMargins(0, 0, 0, 0);
    fill->addWidget(content_);
    // The callbacks below hold this guarded pointer, so one that fires after the picker is gone
    // does nothing.
    const QPointer<FolderPicker> self(this);
    content_->onDrop = [self](const QUrl& url) {
        if (self) self->drop(url);
    };

    auto* headingLabel = new LineLabel(title.toUpper(), Paint::kerned(Theme::head(20), 1.2), Theme::fg);
    // Cuts a long path at its start, so the folder being listed stays readable. The ignored width
    // policy below keeps the path's length from affecting the layout's width.
    pathLabel_->setElideMode(Qt::ElideLeft);
    pathLabel_->setMinimumWidth(0);
    pathLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    table_->setSource(this);
    table_->onDoubleClick = [self](int row) {
        if (self) self->openRow(row);
    };
    scroll_->setWidget(table_);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBar(new ThinScroller);
    // A one-pixel rule around the list: a frame's fill showing around it.
    auto* framed = new QWidget;
    framed->setAutoFillBackground(true);
    QPalette edge = framed->palette();
    edge.setColor(QPalette::Window, Theme::line);
    framed->setPalette(edge);
    auto* frameFill = new QVBoxLayout(framed);
    frameFill->setContentsMargins(1, 1, 1, 1);
    frameFill->addWidget(scroll_);
    QPalette palette = scroll_->viewport()->palette();
    palette.setColor(QPalette::Window, Theme::bg);
    for (QWidget* w : {scroll_->viewport(), static_cast<QWidget*>(table_)}) {
        w->setAutoFillBackground(true);
        w->setPalette(palette);
    }

    upBtn_ = new Btn(QStringLiteral("\u2039 Back"), Btn::Style::normal, [self] {
        if (self) self->goUp();
    });
    chooseBtn_ = new Btn(button, Btn::Style::primary, [self] {
        // Without a listed folder there is nothing to pick, so dir_ is tested before it is read.
        if (self && self->dir_) self->pick(self->dir_->toLocalFile());
    });
    cancelBtn_ = new Btn(QStringLiteral("Cancel"), Btn::Style::normal, [self] {
        if (self) self->close();
    });
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(upBtn_);
    buttons->addStretch(1);
    buttons->addWidget(cancelBtn_);
    buttons->addWidget(chooseBtn_);

    auto* middle = new QHBoxLayout;
    middle->setSpacing(12);
    if (sidebar_) {
        side_->setFixedWidth(180);
        auto* sideStack = new QVBoxLayout(side_);
        sideStack->setContentsMargins(0, 0, 0, 0);
        sideStack->setSpacing(3);
        // The stretch stays last: fillSide() inserts its buttons before it, which keeps them
        // packed at the top.
        sideStack->addStretch(1);
        middle->addWidget(side_, 0, Qt::AlignTop);
        // The hint is a child of the scroll area but in no layout, so placeHint() positions it by
        // hand. The event filter set below calls that again whenever the area is resized.
        hint_ = new WrapLabel(QString(), Theme::body(13), Theme::dim, scroll_);
        hint_->setCentred(true);
        // Lets clicks and wheel turns over the hint reach the list beneath it.
        hint_->setAttribute(Qt::WA_TransparentForMouseEvents);
        scroll_->installEventFilter(this);
    }
    middle->addWidget(framed, 1);

    auto* main = new QVBoxLayout(content_);
    main->setContentsMargins(22, 34, 22, 20);
    main->setSpacing(12);
    main->addWidget(headingLabel, 0, Qt::AlignLeft);
    main->addWidget(pathLabel_);
    main->addLayout(middle, 1);
    main->addLayout(buttons);
    framed->setMinimumHeight(340);

    sheet_->setEscapeButton(cancelBtn_);

    // Must come after the buttons and labels exist, since it runs goPlaces(), and before the start
    // folder is opened, since it leaves the places listed.
    if (sidebar_) fillSide();
    if (start && exists(*start) && (!sidebar_ || !inTemp(*start))) go(QUrl::fromLocalFile(*start));
    else goPlaces();
}

FolderPicker::~FolderPicker() {
    // The table keeps a pointer to its source, so it must be cleared while the table still exists.
    // The guarded pointer is null if the window was destroyed first.
    if (table_) table_->setSource(nullptr);
}

QWidget* FolderPicker::panel() const { return sheet_->panel(); }

QString FolderPicker::pathText() const { return pathLabel_->text(); }

// Turns the line separators that setHint() stored back into newlines; without a hint label the
// result is empty.
QString FolderPicker::hintText() const {
    return hint_ ? QString(hint_->text()).replace(QChar::LineSeparator, u'\n') : QString();
}

void FolderPicker::setHint(const QString& text) {
    // The label lays out one paragraph: its line breaks are line separators.
    if (hint_) hint_->setText(QString(text).replace(u'\n', QChar::LineSeparator));
}

void FolderPicker::show() { sheet_->show(); }

void FolderPicker::close() { sheet_->close(); }

// Callers set entries_ and the hint text first: the table reads the entries during this call, and
// placeHint() sizes the label from its text.
void FolderPicker::reload() {
    table_->reloadData();
    scroll_->verticalScrollBar()->setValue(0);  // a new list starts at its top
    placeHint();
}

// Centred on the list, at most 40 narrower than it.
void FolderPicker::placeHint() {
    if (!hint_) return;
    // A list 522 wide leaves 482 for the text, and a hint 300 wide then starts at x = 111. The
    // lower bound of 1 covers an area of 40 or less.
    const int room = std::max(1, scroll_->width() - 40);
    hint_->setPreferredMaxWidth(room);
    const int width = std::min(hint_->sizeHint().width(), room);
    // The height is asked for at the final width, because wrapping decides the number of lines.
    const QSize size(width, hint_->heightForWidth(width));
    hint_->setGeometry(QRect(QPoint((scroll_->width() - size.width()) / 2, (scroll_->height() - size.height()) / 2), size));
    hint_->setVisible(!hint_->text().isEmpty());
    hint_->raise();
}

bool FolderPicker::eventFilter(QObject* watched, QEvent* event) {
    // The area already has its new size when this event arrives. The event is passed on, so the
    // scroll area still handles it itself.
    if (watched == scroll_ && event->type() == QEvent::Resize) placeHint();
    return QObject::eventFilter(watched, event);
}

void FolderPicker::goPlaces() {
    dir_.reset();
    pathLabel_->setText(QStringLiteral("Drop a folder or clip here, or pick one"));
    // The mount points are read again on each return here, so a drive plugged in meanwhile shows
    // up in the list. The sidebar is filled once, in the constructor, and does not follow.
    entries_ = places(drives(mounts_()));
    chooseBtn_->setEnabled(false);
    upBtn_->hide();
    setHint(QString());
    reload();
}

void FolderPicker::go(const QUrl& url) {
    dir_ = url;
    const QString path = url.toLocalFile();
    pathLabel_->setText(abbreviated(path));
    const Listing list = listing(path);
    entries_ = list.entries;
    chooseBtn_->setEnabled(true);
    upBtn_->show();
    // Only an empty list gets a hint. A folder with 12 videos and no sub-folders says "12 video
    // files here.", which tells the user why no rows appear. Otherwise the empty text hides the
    // label.
    if (hint_) {
        QString text;
        if (entries_.empty())
            text = list.videos > 0 ? QString::number(list.videos) + QStringLiteral(" video files here.\nPress Open to load them.")
                                   : QStringLiteral("No folders or clips here.\nPick a place on the left.");
        setHint(text);
    }
    reload();
}

void FolderPicker::goUp() {
    if (!dir_) return;
    const QString path = dir_->toLocalFile();
    // A drive's top folder and Home lead back to the places, not to their parents.
    if (backToPlaces(path, drives(mounts_()))) return goPlaces();
    go(QUrl::fromLocalFile(parentOf(path)));
}

// Borrows goPlaces() to fill entries_ and makes one button for each place. Each button keeps its
// own copy of the URL, because entries_ is replaced at the next move. A button enters its folder,
// even for footage, which a double click in the list would pick.
void FolderPicker::fillSide() {
    goPlaces();
    auto* stack = static_cast<QVBoxLayout*>(side_->layout());
    const QPointer<FolderPicker> self(this);
    int at = 0;
    for (const Entry& e : entries_) {
        if (inTemp(e.url.toLocalFile())) continue;
        // Matches the note text set in places(), so the two strings must stay the same. The
        // isTeslaCam flag would not do, as recent folders carry it too.
        const bool footage = e.note && *e.note == u"TeslaCam footage";
        auto* button = new Btn(footage ? e.name + QStringLiteral(" (TeslaCam)") : e.name,
                               footage ? Btn::Style::primary : Btn::Style::normal, [self, url = e.url] {
                                   if (self) self->go(url);
                               });
        button->setFixedWidth(180);
        stack->insertWidget(at++, button);
    }
}

void FolderPicker::pick(const QString& path) {
    // Stored before the sheet closes and onPick runs, so the callback already finds the new recent
    // list.
    Defaults::standard().set(recentKey(), QJsonArray::fromStringList(remembered(storedRecent(), path)));
    sheet_->close();
    if (onPick) onPick(path);
}

void FolderPicker::drop(const QUrl& url) {
    if (!url.isLocalFile()) return;
    const QString path = url.toLocalFile();
    // Whatever is not a folder counts as a file: dropping "/media/CAR/a.mp4" picks "/media/CAR".
    if (QFileInfo(path).isDir()) pick(path);
    else pick(parentOf(path));
}

void FolderPicker::openRow(int row) {
    if (row < 0 || row >= int(entries_.size())) return;
    // Taken as a copy because go() replaces entries_ while it still holds a reference to this URL.
    const Entry e = entries_[size_t(row)];
    if (e.isTeslaCam) pick(e.url.toLocalFile());
    else go(e.url);
}

TableRow* FolderPicker::rowViewForRow(int) { return new FolderRowBg; }

// The row must lie within numberOfRows(); unlike openRow(), this does not check it.
QWidget* FolderPicker::viewForRow(int row) {
    const Entry& e = entries_[size_t(row)];
    return new FolderRow(e.name, e.isTeslaCam, e.note);
}
