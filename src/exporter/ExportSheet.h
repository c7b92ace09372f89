#pragma once
#include "core/BurnIn.h"
#include "core/Camera.h"
#include "core/Core.h"
#include "edit/EditState.h"
#include "exporter/SaveKind.h"
#include "kit/Sheet.h"

#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Bar;
class Btn;
class Check;
class CutField;
class GifTrim;
class PreviewPlayer;
class PreviewView;
class QLabel;
class QTimer;
class QVBoxLayout;
class Radio;
class RangeBar;
class Scrub;
class WrapLabel;

// The export dialog: saves a video, GIF or photo of the recording being watched, or exports the
// current edit. It chooses the kind, the camera (watching) or the scope (an edit), the shape and
// the name, previews the pieces in a loop with the overlays the export will burn in, runs the
// render off the main thread with a progress bar, and on success closes and shows the saved
// card. It works only on its configuration, a snapshot the window hands it, and never reaches
// into the window. Main thread only (ExportSheet.cpp: the rows; ExportSheetScope.cpp: kinds,
// scope and pieces; ExportSheetPreview.cpp: the preview; ExportSheetRun.cpp: the run).
class ExportSheet : public Sheet {
    Q_OBJECT
public:
    // One stretch of one camera file: `ss` already holds the loader's 0.05 s start skip.
    using Piece = Core::Piece;
    using PiecesOf = std::function<std::vector<Piece>(const std::vector<TimeRange>& ranges, std::optional<Camera> camera)>;

    // What the dialog is opened with; copied in and never changed.
    struct Config {
        bool watch = false;                  // saving from watching; false: exporting the edit
        double total = 0;                    // the recording's length, seconds
        std::optional<TimeRange> moment;     // the saved moment or the clip under the playhead
        bool hasEdits = false;               // more than one camera switch, or a cut
        std::vector<TimeRange> initialKeep;  // the edit's kept ranges, in time order
        QString defaultName;
        QString prefix;                      // fixed start of the file name
        double now = 0;                      // the playhead when the dialog opened
        bool hasTele = false;                // the recording carries driving data
        std::vector<Camera> cameras;         // those with a file in some clip, in camera order
        Camera mainCamera = Camera::front;
        // Kept ranges to pieces; no camera: the edit's switches choose. Holds the window weakly.
        PiecesOf pieces = [](const std::vector<TimeRange>&, std::optional<Camera>) { return std::vector<Piece>(); };
        // The burn-in of the recording the dialog was opened on, copied as it is now; none once
        // that recording is no longer the one on screen (its annotations never reach another's
        // export). Holds the window weakly.
        std::function<std::shared_ptr<const BurnIn>()> burnIn = [] { return std::shared_ptr<const BurnIn>(); };
    };

    ExportSheet(Config cfg, QWidget* host, QObject* parent = nullptr);
    ~ExportSheet() override;

    // Stops the GIF picker and the preview and the progress poll, and takes the sheet down. A
    // run under way goes on: its file is written, no card is shown.
    void close();
    bool closed() const { return closed_; }
    // Starts the export as the go button does (the developer hooks).
    void autoGo() { go(); }
    // A run that fails after the sheet was closed says so here (the window's status line).
    std::function<void(const QString& message)> onLateFailure;

    // Kinds, scope and pieces (ExportSheetScope.cpp).
    // Pieces, go button, range bar, preview length, then the preview and the note.
    void refresh();
    void pick(SaveKind kind);
    // True: the saved moment; false: the whole recording.
    void scopeChanged(bool moment);
    // The Shape menu's choice: 9:16 from the middle when `vertical`, else wide.
    void pickShape(bool vertical);
    // Applies the shape to the preview and its overlay.
    void shapeChanged();
    void pickCamera(int index);
    // The pieces to render now, and the time of a photo.
    std::pair<std::vector<Piece>, double> chosen() const;
    // The kind note, then the panel's size.
    void describe();
    // Times as the window's clocks write them: "1:15.3".
    static QString fmt(double seconds);
    // A camera's number, two blanks and its label: "4  L Repeater".
    static QString cameraTitle(Camera camera);
    // The range bar's window for a kept range (a, b) of a recording `total` long.
    static std::pair<double, double> rangeWindow(double a, double b, double total);

    // The preview (ExportSheetPreview.cpp).
    void buildPreview();
    void stopPreview();
    // The playhead was moved to `x`.
    void skim(double x);
    void chase();
    // Rebuilds the overlay over the preview; a build that is no longer current is dropped.
    void dress();

    // The run (ExportSheetRun.cpp).
    void go();

    const Config& cfg() const { return cfg_; }
    SaveKind kind() const { return kind_; }
    const std::vector<TimeRange>& keep() const { return keep_; }
    bool vertical() const { return vertical_; }
    int camIndex() const { return camIndex_; }
    GifTrim* trim() const;
    const std::shared_ptr<Core::Job>& job() const { return job_; }
    std::uint64_t dressing() const { return dressing_; }

    Btn* kindBtn() const { return kindBtn_; }
    Btn* camBtn() const { return camBtn_; }
    Btn* shapeBtn() const { return shapeBtn_; }
    Btn* goBtn() const { return goBtn_; }
    Btn* closeBtn() const { return closeBtn_; }
    Btn* previewBtn() const { return previewBtn_; }
    Radio* momentRadio() const { return momentRadio_; }
    Radio* wholeRadio() const { return wholeRadio_; }
    Check* hudBox() const { return hudBox_; }
    CutField* nameField() const { return nameField_; }
    RangeBar* rangeBar() const { return rangeBar_; }
    WrapLabel* rangeText() const { return rangeText_; }
    WrapLabel* kindNote() const { return kindNote_; }
    WrapLabel* msg() const { return msg_; }
    QLabel* previewTime() const { return previewTime_; }
    Scrub* playhead() const { return playhead_; }
    PreviewView* preview() const { return preview_; }
    PreviewPlayer* player() const { return player_; }
    Bar* progress() const { return progress_; }

private:
    void build();
    QWidget* row(const QString& label, std::initializer_list<QWidget*> controls);
    void buildPreviewRows();
    // The camera in use while watching; none when exporting an edit.
    std::optional<Camera> camera() const;
    QString rangeSentence(double a, double b) const;
    // Which rows the kind and scope show.
    void showRows();
    // A photo while watching: the preview stops on its picture, where the scope holds it.
    void showPhoto();
    void setRange(double a, double b);
    void poll();
    // The window took the panel and its rows with it: the timers stop, nothing touches a row.
    void panelGone();
    void finished();
    // The time observer of the preview.
    void observe();

    const Config cfg_;
    QVBoxLayout* const column_;
    CutField* const nameField_;
    WrapLabel* const msg_;
    Check* hudBox_ = nullptr;
    Radio* momentRadio_ = nullptr;
    Radio* wholeRadio_ = nullptr;
    Btn* camBtn_ = nullptr;
    int camIndex_ = 0;
    RangeBar* const rangeBar_;
    WrapLabel* const rangeText_;
    PreviewView* const preview_;
    Btn* previewBtn_ = nullptr;
    QLabel* previewTime_ = nullptr;
    Scrub* playhead_ = nullptr;
    QWidget* previewControls_ = nullptr;
    bool skimResume_ = false;
    bool seeking_ = false;
    std::optional<double> wanted_;
    QPointer<GifTrim> trim_;
    std::vector<QWidget*> editViews_;
    SaveKind kind_ = SaveKind::video;
    Btn* kindBtn_ = nullptr;
    WrapLabel* const kindNote_;
    Bar* const progress_;
    Btn* goBtn_ = nullptr;
    Btn* closeBtn_ = nullptr;
    std::vector<TimeRange> keep_;
    std::vector<Piece> pieces_;  // of the preview, as refresh() found them
    PreviewPlayer* const player_;
    QTimer* const observer_;
    std::shared_ptr<Core::Job> job_;
    QTimer* const poll_;
    bool vertical_ = false;
    Btn* shapeBtn_ = nullptr;
    std::uint64_t dressing_ = 0;
    bool closed_ = false;
};
