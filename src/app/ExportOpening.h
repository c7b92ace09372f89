#pragma once
#include "edit/EditState.h"
#include "exporter/ExportSheet.h"

#include <QString>
#include <optional>

class NativeApp;

// The snapshot of the recording on screen and its edit that the export dialog opens with.
// Main thread only.
namespace ExportOpening {

// None while no recording is on screen (or another is still opening). Its pieces function holds
// the controller weakly and gives nothing once it is gone.
std::optional<ExportSheet::Config> config(NativeApp& app);

// "Zentrel " + date + " " + the first five characters of the time with ":" written "-" and
// then "-" written ".": "Zentrel 2024-03-01 13.45".
QString prefix(const QString& date, const QString& time);
// "clip", "edit" or "saved moment".
QString defaultName(bool saved, bool editMode, bool hasEdits);
// From 20 s before the saved moment to 10 s after it, within the recording.
TimeRange aroundMoment(double trigger, double total);

}  // namespace ExportOpening
