#include "app/StatusLine.h"

StatusLine::StatusLine(QLabel* label) : label_(label) {
    if (label_) text_ = label_->text();
}

void StatusLine::show(const QString& text, Kind kind) {
    kind_ = text.isEmpty() ? Kind::plain : kind;
    if (text == text_) return;
    text_ = text;
    if (label_) label_->setText(text);
}

void StatusLine::showMotionProgress(const QString& text, bool editing) {
    if (kind_ == Kind::error || (editing && !text_.isEmpty())) return;
    show(text, Kind::motion);
}

void StatusLine::showMotionOutcome(const QString& text) {
    if (kind_ != Kind::error) show(text, Kind::motion);
}

void StatusLine::replaceMotion(const QString& text) {
    if (kind_ == Kind::motion) show(text, Kind::motion);
}

void StatusLine::showStart(const QString& text, Kind kind) {
    // An error here is another open's, failed while this recording got ready: the user asked
    // for that one last, so its reason stays.
    if (kind_ == Kind::error) return;
    if (!text.isEmpty() || kind_ != Kind::motion) show(text, kind);
}

void StatusLine::passNotes(bool playing) {
    if (kind_ == Kind::cutNote || (playing && kind_ == Kind::editNote)) clear();
}
