#pragma once
#include <QLabel>
#include <QPointer>
#include <QString>

// The window's status line: what it says and which kind of message that is. Every part writes
// it through here, and the rules of what may replace what ask the kind, never the words. The
// label only shows the text; it may go first (with the window), the line keeps its state.
// Main thread only.
class StatusLine {
public:
    enum class Kind {
        plain,     // stays until something else is said
        error,     // the recording on screen failed: the motion scan's messages leave it in place
        opening,   // progress: a recording opening or downloading
        motion,    // the motion scan's progress, or what it found
        cutNote,   // the paused playhead lies in a removed part
        editNote,  // the start message, ending with the saved-edit note
    };

    explicit StatusLine(QLabel* label);

    const QString& text() const { return text_; }
    Kind kind() const { return kind_; }
    QLabel* view() const { return label_; }

    // Says `text` over whatever the line says. An empty line is plain.
    void show(const QString& text, Kind kind = Kind::plain);
    void clear() { show(QString()); }

    // The motion scan's progress: never over an error, and while editing never over what the
    // edit says.
    void showMotionProgress(const QString& text, bool editing);
    // What the scan found (empty when it found marks): over anything but an error.
    void showMotionOutcome(const QString& text);
    // A motion message gives way to `text`, another one or none.
    void replaceMotion(const QString& text);
    // The start of playback: never over an error, and one with nothing to say leaves a motion
    // message in place.
    void showStart(const QString& text, Kind kind);
    // Notes whose moment has passed go: the removed-part note once the playhead is not paused
    // in a removed part (the caller says it is, with that note), the saved-edit note once the
    // recording plays.
    void passNotes(bool playing);

private:
    const QPointer<QLabel> label_;
    QString text_;
    Kind kind_ = Kind::plain;
};
