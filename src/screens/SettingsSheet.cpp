/*
 * Builds two pages of settings rows and handles the few that are more than a stored choice. The
 * constructor fills both pages once and hides the second; selectTab() later only switches which
 * one is visible. addChoice() pairs a SelectRow with its label, and showWhile() can chain onto
 * that row's handler so that another row comes and goes with the value. The panel has a fixed size
 * computed from its contents, so a change of message or of visible rows must end in refit(); say()
 * does that itself.
 */
#include "screens/SettingsSheet.h"

#include "browser/FolderPicker.h"
#include "core/Core.h"
#include "core/SettingsFile.h"
#include "kit/Btn.h"
#include "kit/CutField.h"
#include "kit/Label.h"
#include "kit/LineLabel.h"
#include "kit/Sheet.h"
#include "kit/Theme.h"
#include "platform/Defaults.h"
#include "platform/Notify.h"
#include "platform/WriteFolder.h"
#include "screens/SheetParts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <unistd.h>

namespace {
constexpr int panelWidth = 560;

const QString notWritable = QStringLiteral("That folder is not writable.");

// Whether the program may write into `path`: a folder this user can write to.
bool writableFolder(const QString& path) {
    // The isDir() test is needed because access() alone would also accept a writable plain file.
    return QFileInfo(path).isDir() && ::access(QFile::encodeName(path).constData(), W_OK) == 0;
}

// The fallback has to match that of the "motion" row in buildGeneral(): with another one, an unset
// key could read "Off" there while the sensitivity row is shown. Both "rec" and "all" count as on.
bool motionOn() { return Defaults::standard().string(QStringLiteral("motion"), QStringLiteral("off")) != u"off"; }

bool amountShown() { return Theme::glassStyle() != u"off"; }

QVBoxLayout* columnIn(QWidget* widget) {
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return column;
}
}  // namespace

SettingsSheet::SettingsSheet(QWidget* host, QObject* parent)
    : Sheet(host, parent),
      column_(new QVBoxLayout(panel())),
      nameField_(new CutField),
      outLabel_(new LineLabel(FolderPicker::abbreviated(Core::shared().outDir()), Theme::body(12), Theme::dim)),
      msg_(new WrapLabel(QString(), Theme::body(12), Theme::dim)),
      general_(new QWidget),
      appearance_(new QWidget) {
    column_->setContentsMargins(22, 34, 22, 20);
    column_->setSpacing(12);
    column_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column_->addWidget(SheetParts::title(QStringLiteral("SETTINGS"), 20, 1.2));

    // The button callbacks hold the sheet through a QPointer, which turns null when the sheet is
    // destroyed, so a callback that outlives it does nothing.
    const QPointer<SettingsSheet> self(this);
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(4);
    const QString titles[] = {QStringLiteral("General"), QStringLiteral("Appearance")};
    for (int i = 0; i < 2; ++i) {
        tabs_[i] = new Btn(titles[i], Btn::Style::tab, [self, i] {
            if (self) self->selectTab(i);
        });
        tabs->addWidget(tabs_[i]);
    }
    tabs->addStretch(1);
    // With appearance_->hide() below, this gives the same starting state as selectTab(0).
    tabs_[0]->setSelected(true);
    column_->addLayout(tabs);

    buildGeneral(columnIn(general_));
    buildAppearance(columnIn(appearance_));
    column_->addWidget(general_);
    column_->addWidget(appearance_);
    appearance_->hide();

    // The 44 is the column's left and right margins, 22 each, which leaves 516 of the 560 pixels
    // for the text.
    msg_->setPreferredMaxWidth(panelWidth - 44);
    column_->addWidget(msg_);
    auto* doneRow = new QHBoxLayout;
    auto* done = new Btn(QStringLiteral("Done"), Btn::Style::primary, [self] {
        if (self) self->close();
    });
    doneRow->addWidget(done, 0, Qt::AlignVCenter);
    setEscapeButton(done);
    doneRow->addStretch(1);
    column_->addLayout(doneRow);
    // Comes last, when every row exists: showWhile() may have hidden some during the build, and
    // its first setVisible() does not measure the panel.
    refit();
}

QWidget* SettingsSheet::addRow(QVBoxLayout* column, const QString& text, QWidget* control) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QLabel* label = Label::make(text, Theme::body(13), Theme::fg);
    label->setFixedWidth(190);
    layout->addWidget(label, 0, Qt::AlignVCenter);
    layout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    // Adding the row to the column also gives it a parent. showWhile() relies on that, since
    // setVisible(true) on a widget without a parent would open it as a window of its own.
    column->addWidget(line);
    return line;
}

// Answers both the SelectRow and the whole line, so a caller can hang a condition on the one and
// hide the other. Rows are also kept in rows_, where row() finds them by key.
SettingsSheet::Choice SettingsSheet::addChoice(QVBoxLayout* column, const QString& text, const QString& key,
                                               std::vector<SelectRow::Option> options, const QString& fallback) {
    auto* select = new SelectRow(key, std::move(options), fallback, this);
    rows_.push_back(select);
    // Has to be set before showWhile() is called on the row: that wraps the handler it finds, and
    // assigning here afterwards would drop the wrapper.
    if (key == u"edges" || key == u"glass") select->onChange = [] { Notify::post(Theme::edgesChanged); };
    return {select, addRow(column, text, select->btn())};
}

void SettingsSheet::showWhile(QWidget* line, SelectRow* select, bool (*shown)()) {
    line->setVisible(shown());
    // The present handler is copied into the new one before being replaced, so it still runs, and
    // runs first. For the "glass" row, a choice posts edgesChanged, then asks amountShown() and
    // shows or hides the amount row, then refits the panel. Several conditions on one row would
    // chain in the same way.
    select->onChange = [before = select->onChange, self = QPointer<SettingsSheet>(this), line = QPointer<QWidget>(line),
                        shown] {
        if (before) before();
        if (!self || !line) return;
        line->setVisible(shown());
        self->refit();
    };
}

void SettingsSheet::buildGeneral(QVBoxLayout* column) {
    const QPointer<SettingsSheet> self(this);
    addChoice(column, QStringLiteral("Your vehicle"), QStringLiteral("car"),
              {{"", "Not set"}, {"cybertruck", "Cybertruck"}, {"model3", "Model 3"}, {"modely", "Model Y"},
               {"models", "Model S"}, {"modelx", "Model X"}},
              QString(""));
    addChoice(column, QStringLiteral("Watermark on exports"), QStringLiteral("wm"), {{"on", "On"}, {"off", "Off"}},
              QStringLiteral("on"));
    SelectRow* motion = addChoice(column, QStringLiteral("Motion detection"), QStringLiteral("motion"),
                                  {{"off", "Off"},
                                   {"rec", "Recent clips only (Saved and Sentry show just their flag)"},
                                   {"all", "All clips"}},
                                  QStringLiteral("off"))
                            .select;
    // The stored number runs against the wording: 5 stands for more incidents and 10 for fewer.
    // The line is kept in sensRow_ because its visibility depends on the motion row above.
    sensRow_ = addChoice(column, QStringLiteral("Sensitivity"), QStringLiteral("sens"),
                         {{"10", "Fewer incidents"}, {"7", "Balanced"}, {"5", "More incidents"}}, QStringLiteral("7"))
                   .line;
    showWhile(sensRow_, motion, motionOn);

    auto* out = new QWidget;
    auto* outLine = new QHBoxLayout(out);
    outLine->setContentsMargins(0, 0, 0, 0);
    outLine->setSpacing(8);
    // Cuts a long path at its start, so the last folders, which tell one path from another, stay
    // readable in the 170 pixels.
    outLabel_->setElideMode(Qt::ElideLeft);
    outLabel_->setFixedWidth(170);
    outLine->addWidget(outLabel_, 0, Qt::AlignVCenter);
    outLine->addWidget(new Btn(QStringLiteral("Choose..."), Btn::Style::normal, [self] {
        if (self) self->chooseOut();
    }));
    addRow(column, QStringLiteral("Export folder"), out);
    addRow(column, QStringLiteral("About"), new Btn(QStringLiteral("Credits"), Btn::Style::normal, [self] {
        if (!self) return;
        // The sheet closes before the callback runs, and onAbout is read from it afterwards, so
        // close() must not destroy the sheet at once. The "Adjust..." button follows the same
        // order.
        self->close();
        if (self->onAbout) self->onAbout();
    }));
    addRow(column, QStringLiteral("Movement cache"), new Btn(QStringLiteral("Clear"), Btn::Style::normal, [self] {
        if (self) self->clearCache();
    }));
}

void SettingsSheet::buildAppearance(QVBoxLayout* column) {
    const QPointer<SettingsSheet> self(this);
    nameField_->setFont(Theme::body(13));
    nameField_->setPlaceholderText(QStringLiteral("Your first name"));
    nameField_->setText(Defaults::standard().string(QStringLiteral("name"), QString()));
    nameField_->setFixedWidth(260);
    // editingFinished comes on Return or when the field loses focus, so the name is stored once
    // per edit and not at every keystroke.
    connect(nameField_, &QLineEdit::editingFinished, this, &SettingsSheet::nameChanged);
    addRow(column, QStringLiteral("Name in the welcome"), nameField_);
    addChoice(column, QStringLiteral("Panel edges"), QStringLiteral("edges"), {{"off", "No borders"}, {"on", "Outlined"}},
              QStringLiteral("off"));
    // Built step by step to keep the order: Solid, Apple Glass where it exists, Frosted. Without
    // Apple Glass the list has two entries.
    std::vector<SelectRow::Option> styles{{"off", "Solid"}};
    if (Theme::hasAppleGlass()) styles.push_back({"on", "Apple Glass"});
    styles.push_back({"frost", "Frosted"});
    SelectRow* glass = addChoice(column, QStringLiteral("Window"), QStringLiteral("glass"), std::move(styles),
                                 QStringLiteral("off"))
                           .select;
    amountRow_ = addRow(column, QStringLiteral("Amount"), new Btn(QStringLiteral("Adjust..."), Btn::Style::normal, [self] {
        if (!self) return;
        self->close();
        if (self->onGlass) self->onGlass();
    }));
    showWhile(amountRow_, glass, amountShown);
    // Unset, start-up plays the welcome once; the row says so.
    addChoice(column, QStringLiteral("Welcome intro"), QStringLiteral("intro"),
              {{"always", "Every time I open Zentrel"}, {"once", "Only the first time"}, {"never", "Never"}},
              QStringLiteral("once"));
}

SelectRow* SettingsSheet::row(const QString& key) const {
    // Keys are compared exactly, and an unknown key gives null, so callers must check the answer.
    for (SelectRow* select : rows_)
        if (select->key() == key) return select;
    return nullptr;
}

QString SettingsSheet::outText() const { return outLabel_->text(); }

QString SettingsSheet::message() const { return msg_->text(); }

FolderPicker* SettingsSheet::picker() const { return picker_; }

void SettingsSheet::selectTab(int tab) {
    // Visibility changes first because say() at the end also refits the panel, which takes its
    // height from the page then visible.
    general_->setVisible(tab == 0);
    appearance_->setVisible(tab == 1);
    for (int i = 0; i < 2; ++i) tabs_[i]->setSelected(i == tab);
    // A message is about a row of the tab it came from.
    say(QString());
}

void SettingsSheet::refit() {
    // Rows shown or hidden change the columns' sizes; measure them afresh.
    for (QWidget* part : {general_, appearance_}) {
        part->layout()->invalidate();
        part->updateGeometry();
    }
    // The outer column caches sizes as well, so it is invalidated after its pages and before it is
    // asked for a height.
    column_->invalidate();
    // The height is asked for this width because the message wraps: a longer text takes more lines
    // and makes the panel taller.
    panel()->setFixedSize(panelWidth, column_->totalHeightForWidth(panelWidth));
}

void SettingsSheet::say(const QString& text) {
    msg_->setText(text);
    refit();
}

void SettingsSheet::chooseOut() {
    // Leaves at most one chooser. If the last one is already gone, the QPointer is null and the
    // delete does nothing.
    delete picker_;
    picker_ = new FolderPicker(panel(), QStringLiteral("Export folder"), Core::shared().outDir(),
                               QStringLiteral("Choose"), {}, this);
    const QPointer<SettingsSheet> self(this);
    picker_->onPick = [self](const QString& path) {
        if (self) self->setOut(path);
    };
    picker_->show();
}

void SettingsSheet::setOut(const QString& folder) {
    if (!writableFolder(folder)) {
        say(notWritable);
        return;
    }
    const QString file = Core::shared().settingsFile();
    const SettingsFile::Written written = SettingsFile::setOutDir(file, folder);
    if (!written.ok) {
        say(QStringLiteral("The export folder was not changed: ") + FolderPicker::abbreviated(file) +
            QStringLiteral(" could not be written (") + written.error + QStringLiteral(")."));
        return;
    }
    Core::shared().setOutDir(folder);
    outLabel_->setText(FolderPicker::abbreviated(folder));
    // Success may still bring a message, when an unreadable settings file was set aside. Otherwise
    // the empty text clears what an earlier failed try left in the line.
    say(written.keptAside.isEmpty()
            ? QString()
            : QStringLiteral("The old settings file could not be read; it was kept as ") +
                  FolderPicker::abbreviated(written.keptAside) + u'.');
}

void SettingsSheet::clearCache() {
    // A relative path would be resolved against the working directory, and the removal would then
    // act on whatever lies there.
    if (!QDir::isAbsolutePath(Core::shared().supportDir())) {
        say(QStringLiteral("Nothing was cleared: the support folder is not an absolute path."));
        return;
    }
    // Removed through the support folder's handle: a link in the cache's place goes itself, and
    // nothing it leads to is ever reached.
    const auto support = WriteFolder::open(Core::shared().supportDir(), nullptr, {.make = false, .followLink = true});
    // Only the last part of the path is passed, as the name is looked up inside the opened folder:
    // a path ending in "/motion" gives "motion".
    const bool removed = !support || support->remove(QFileInfo(Core::shared().motionDir()).fileName());
    say(removed ? QStringLiteral("Cleared. Movement is re-checked the next time you open an event.")
                : QStringLiteral("Some of the movement cache could not be removed."));
}

void SettingsSheet::nameChanged() { Defaults::standard().set(QStringLiteral("name"), nameField_->text()); }
