#include "app/MotionScan.h"

#include "app/NativeApp.h"
#include "kit/Btn.h"

MotionScan::MotionScan(NativeApp& app)
    : app_(app),
      pmBtn_(
          made_(new Btn(QStringLiteral("\u25C0 Motion"), Btn::Style::normal, [this] { app_.screen().stepMark(-1); }))),
      nmBtn_(
          made_(new Btn(QStringLiteral("Motion \u25B6"), Btn::Style::normal, [this] { app_.screen().stepMark(1); }))) {
    pmBtn_->tip = QStringLiteral("Previous motion flag (Shift+M)");
    nmBtn_->tip = QStringLiteral("Next motion flag (M)");
    pmBtn_->hide();
    nmBtn_->hide();
}

MotionScan::~MotionScan() { made_.deleteAll(); }

void MotionScan::startMotion(const EventTimeline&) {}

void MotionScan::applyMotion() {}
