// The export dialog's rows and controls, and how it is shown and taken down.
#include "exporter/ExportSheet.h"

#include "exporter/GifTrim.h"
#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "exporter/RangeBar.h"
#include "kit/Bar.h"
#include "kit/Btn.h"
#include "kit/Check.h"
#include "kit/CutField.h"
#include "kit/Label.h"
#include "kit/PopMenu.h"
#include "kit/Radio.h"
#include "kit/Scrub.h"
#include "kit/Theme.h"
#include "render/ExportFont.h"
#include "screens/SheetParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The panel is fixed at 520 wide in describe() and the column has a margin of 20 on either side:
// 520 - 2 * 20 = 480. Change one and the others must follow.
constexpr int columnWidth = 480;

QLabel* dimLabel(const QString& text, qreal size = 13) { return Label::make(text, Theme::body(size), Theme::dim); }

WrapLabel* note() {
    auto* label = new WrapLabel(QString(), Theme::body(12), Theme::dim);
    label->setPreferredMaxWidth(columnWidth);
    return label;
}
}  // namespace

// The base comes first, since the column is laid out on the panel it provides. The members made in
// this list are usable at once; the buttons, radios and playhead stay null until build() has run.
ExportSheet::ExportSheet(Config cfg, QWidget* host, QObject* parent)
    : Sheet(host, parent),
      cfg_(std::move(cfg)),
      column_(new QVBoxLayout(panel())),
      nameField_(new CutField),
      msg_(note()),
      rangeBar_(new RangeBar),
      rangeText_(note()),
      preview_(new PreviewView),
      kindNote_(note()),
      progress_(new Bar),
      player_(new PreviewPlayer(this)),
      observer_(new QTimer(this)),
      poll_(new QTimer(this)) {
    // The scope: the saved moment of an edit without edits, else what is kept (watching: the
    // moment, or all of it).
    if (!cfg_.watch && cfg_.moment && !cfg_.hasEdits) keep_ = {*cfg_.moment};
    else if (cfg_.watch) keep_ = {cfg_.moment.value_or(TimeRange{0, cfg_.total})};
    else keep_ = cfg_.initialKeep.empty() ? std::vector<TimeRange>{{0, cfg_.total}} : cfg_.initialKeep;
    // A main camera that is not in the list leaves the index at 0, so the first camera is taken.
    if (cfg_.watch) {
        for (size_t i = 0; i < cfg_.cameras.size(); ++i)
            if (cfg_.cameras[i] == cfg_.mainCamera) camIndex_ = int(i);
    }

    // The export's fonts are registered here, on the main thread: the font database is not
    // safe to add to from the preview's and the run's threads while the window paints.
    ExportFont::helveticaNeue(false, 12);
    // Twenty looks a second at the player's time. Just the interval is set here: buildPreview()
    // starts this timer and go() starts the other.
    observer_->setInterval(50);
    connect(observer_, &QTimer::timeout, this, &ExportSheet::observe);
    poll_->setInterval(250);
    connect(poll_, &QTimer::timeout, this, &ExportSheet::poll);
    connect(player_, &PreviewPlayer::replaced, preview_, &PreviewView::setPlayer);
    connect(panel(), &QObject::destroyed, this, &ExportSheet::panelGone);
    // refresh() writes to the rows, the go button and the playhead, so build() has to come first.
    build();
    refresh();
}

// The rows go with the panel (the base deletes it), the players and timers with the sheet.
ExportSheet::~ExportSheet() {
    // The base deletes the panel after this class's part is gone, and a connection lives until
    // ~QObject; left in place, it would call panelGone() on a half-destroyed sheet.
    if (panel()) disconnect(panel(), nullptr, this, nullptr);
    panelGone();
}

// Stops the timers directly instead of through stopPreview(), which would set the title of a
// button that is gone with the panel.
void ExportSheet::panelGone() {
    observer_->stop();
    poll_->stop();
    closed_ = true;
}

// The layout makes the label and controls children of the new widget, and the layout the row is
// added to takes that widget over in turn. The stretch at the end keeps the controls at the left.
QWidget* ExportSheet::row(const QString& label, std::initializer_list<QWidget*> controls) {
    auto* line = new QWidget;
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addWidget(dimLabel(label), 0, Qt::AlignVCenter);
    for (QWidget* control : controls) layout->addWidget(control, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    return line;
}

// Widgets appear in the order they are added. Rows that do not apply are not created and their
// members stay null, so code elsewhere tests camBtn_, the radios and hudBox_ before use. The
// callbacks hold the sheet through a QPointer and do nothing once it is gone.
void ExportSheet::build() {
    const QPointer<ExportSheet> self(this);
    auto weakly = [self](void (ExportSheet::*action)()) {
        return [self, action] {
            if (self) (self->*action)();
        };
    };
    column_->setContentsMargins(20, 34, 20, 18);
    column_->setSpacing(12);
    column_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column_->addWidget(
        SheetParts::title(cfg_.watch ? QStringLiteral("SAVE VIDEO") : QStringLiteral("EXPORT EDIT"), 20, 1.2));

    kindBtn_ = new Btn(SaveKinds::title(kind_), Btn::Style::normal);
    kindBtn_->setChevrons(true);
    kindBtn_->onClick = [self] {
        if (!self) return;
        std::vector<PopItem> items;
        for (SaveKind kind : SaveKinds::all)
            items.push_back({SaveKinds::title(kind), kind == self->kind_, false, false, [self, kind] {
                                 if (self) self->pick(kind);
                             }});
        PopMenu::show(std::move(items), self->kindBtn_);
    };
    column_->addWidget(row(QStringLiteral("Save as"), {kindBtn_}));
    kindNote_->hide();
    column_->addWidget(kindNote_);

    if (cfg_.watch) {
        camBtn_ = new Btn(QString(), Btn::Style::normal);
        camBtn_->setChevrons(true);
        camBtn_->onClick = [self] {
            if (!self) return;
            std::vector<PopItem> items;
            for (size_t i = 0; i < self->cfg_.cameras.size(); ++i) {
                const Camera camera = self->cfg_.cameras[i];
                items.push_back({cameraTitle(camera),
                                 int(i) == self->camIndex_, false, false, [self, i] {
                                     if (self) self->pickCamera(int(i));
                                 }});
            }
            PopMenu::show(std::move(items), self->camBtn_);
        };
        column_->addWidget(row(QStringLiteral("Camera"), {camBtn_}));
        // With an empty camera list camera() gives none and the button stays without a title.
        if (const std::optional<Camera> shown = camera())
            camBtn_->setTitle(cameraTitle(*shown));
    } else if (cfg_.moment && !cfg_.hasEdits) {
        // The first radio starts on because the constructor set keep_ to the moment under this
        // same condition; scopeChanged() keeps the two exclusive from then on.
        const auto [start, end] = *cfg_.moment;
        momentRadio_ = new Radio(QStringLiteral("Around the saved moment: ") + fmt(end - start) + QStringLiteral(" (") +
                                     fmt(start) + QStringLiteral(" to ") + fmt(end) + u')',
                                 true);
        wholeRadio_ = new Radio(QStringLiteral("Whole recording: ") + fmt(cfg_.total), false);
        momentRadio_->onPick = [self] {
            if (self) self->scopeChanged(true);
        };
        wholeRadio_->onPick = [self] {
            if (self) self->scopeChanged(false);
        };
        column_->addWidget(momentRadio_);
        column_->addWidget(wholeRadio_);
    }

    shapeBtn_ = new Btn(QStringLiteral("Wide"), Btn::Style::normal);
    shapeBtn_->setChevrons(true);
    shapeBtn_->onClick = [self] {
        if (!self) return;
        std::vector<PopItem> items{
            {QStringLiteral("Wide"), !self->vertical_, false, false, [self] { if (self) self->pickShape(false); }},
            {QStringLiteral("Vertical (9:16, from the middle)"), self->vertical_, false, false,
             [self] { if (self) self->pickShape(true); }}};
        PopMenu::show(std::move(items), self->shapeBtn_);
    };
    column_->addWidget(row(QStringLiteral("Shape"), {shapeBtn_}));

    nameField_->setFont(Theme::body(13));
    nameField_->setSquare(true);
    nameField_->setText(cfg_.defaultName);
    nameField_->setFixedHeight(28);
    nameField_->setMinimumWidth(160);
    nameField_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* nameRow = new QWidget;
    auto* nameLayout = new QHBoxLayout(nameRow);
    nameLayout->setContentsMargins(0, 0, 0, 0);
    nameLayout->setSpacing(10);
    nameLayout->addWidget(dimLabel(QStringLiteral("Name")));
    nameLayout->addWidget(Label::make(cfg_.prefix, Theme::body(13), Theme::fg));
    // The row's spacing already puts 10 between the prefix and the field; a spacer of 6 - 10 = -4
    // narrows that gap to 6.
    nameLayout->addSpacing(6 - nameLayout->spacing());
    nameLayout->addWidget(nameField_, 1);
    nameRow->setFixedWidth(columnWidth);
    column_->addWidget(nameRow);

    if (cfg_.hasTele) {
        hudBox_ = new Check(QStringLiteral("Show speed, FSD, wheel and pedals in the video"), true);
        hudBox_->onChange = [self](bool) {
            if (self) self->dress();
        };
        column_->addWidget(hudBox_);
    }
    if (!cfg_.watch) {
        rangeBar_->setFixedWidth(columnWidth);
        // During a drag just the sentence follows the handles; the pieces and the preview wait for
        // onDone, since a refresh() at each step would load the preview again and again.
        rangeBar_->onChange = [self](double a, double b) {
            if (self) self->rangeText_->setText(self->rangeSentence(a, b));
        };
        rangeBar_->onDone = [self](double a, double b) {
            if (!self) return;
            self->keep_ = {{a, b}};
            // refresh() fits the window to the new range, which would rescale the bar under the
            // hand, so the old window is put back. With 600 s recorded and 100 to 130 kept the bar
            // spans 70 to 160; drag the end to 140 and refresh() sets 60 to 180, then 70 to 160
            // returns.
            const double winA = self->rangeBar_->winA, winB = self->rangeBar_->winB;
            self->refresh();
            self->rangeBar_->winA = winA;
            self->rangeBar_->winB = winB;
            self->rangeBar_->update();
        };
        column_->addWidget(rangeBar_);
        column_->addWidget(rangeText_);
        // showRows() hides this list for a GIF. It is assigned here and extended in
        // buildPreviewRows(), so that call has to come after; while watching it holds the preview
        // rows alone.
        editViews_ = {rangeBar_, rangeText_};
    }
    buildPreviewRows();

    progress_->setFixedWidth(columnWidth);
    progress_->hide();
    column_->addWidget(progress_);
    column_->addWidget(msg_);

    closeBtn_ = new Btn(QStringLiteral("Close"), Btn::Style::normal, weakly(&ExportSheet::close));
    setEscapeButton(closeBtn_);
    goBtn_ = new Btn(cfg_.watch ? QStringLiteral("Save video") : QStringLiteral("Export"), Btn::Style::primary,
                     weakly(&ExportSheet::go));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(closeBtn_);
    buttons->addWidget(goBtn_);
    buttons->addStretch(1);
    column_->addLayout(buttons);
}

void ExportSheet::buildPreviewRows() {
    const QPointer<ExportSheet> self(this);
    preview_->setFixedSize(columnWidth, 270);
    column_->addWidget(preview_);

    previewBtn_ = new Btn(QStringLiteral("Preview"), Btn::Style::normal, [self] {
        if (!self) return;
        if (self->player_->playing()) {
            self->player_->pause();
            self->previewBtn_->setTitle(QStringLiteral("Preview"));
        } else {
            self->player_->play();
            self->previewBtn_->setTitle(QStringLiteral("Pause"));
        }
    });
    playhead_ = new Scrub;
    playhead_->onBegin = [self] {
        if (!self) return;
        // Read before pausing, or it would be false at the end of the drag and a running preview
        // would not go on.
        self->skimResume_ = self->player_->playing();
        self->player_->pause();
    };
    playhead_->onMove = [self](double t) {
        if (self) self->skim(t);
    };
    playhead_->onEnd = [self](double t) {
        if (!self) return;
        self->skim(t);
        if (self->skimResume_) self->player_->play();
    };
    previewTime_ = dimLabel(QStringLiteral("0:00 / 0:00"), 12);
    previewTime_->setFixedWidth(104);
    previewControls_ = new QWidget;
    auto* controls = new QHBoxLayout(previewControls_);
    controls->setContentsMargins(0, 0, 0, 0);
    controls->setSpacing(12);
    controls->addWidget(previewBtn_);
    controls->addWidget(playhead_, 1);
    controls->addWidget(previewTime_);
    previewControls_->setFixedWidth(columnWidth);
    column_->addWidget(previewControls_);
    editViews_.push_back(preview_);
    editViews_.push_back(previewControls_);
}

void ExportSheet::close() {
    poll_->stop();
    closed_ = true;
    // closed_ is set before this return, so a run still under way reports its failure through
    // onLateFailure even when the panel went first.
    if (!panel()) return;
    if (trim_) trim_->stop();
    // Touches the preview button, so it has to run while the panel still stands.
    stopPreview();
    Sheet::close();
}
