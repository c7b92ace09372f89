#pragma once
#include "platform/Defaults.h"

#include <QString>

// The user's motion settings, read on every use.
namespace MotionSettings {

// Whether the "motion" setting has recordings of this kind scanned: "all" every one, "rec"
// those neither "Saved" nor "Sentry"; anything else, or nothing, none.
bool scans(const QString& kind, const Defaults& defaults = Defaults::standard());

// The "sens" setting as a number (the settings offer "10", "7" and "5": fewer, balanced, more
// incidents); 7 when unset, not a number or not finite.
double sensitivity(const Defaults& defaults = Defaults::standard());

}  // namespace MotionSettings
