#pragma once
#include "render/Burn.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// What the export renderer burns in from the annotation workspace (its burn-source hook).
struct VellBurn {
    // The burned-in overlay's inputs for an export of `files` from `recording`: the recording's
    // clips, the turns and driving track found in those clips and their neighbours, and its
    // document's items as layers. None without a recording, and when the recording on screen is
    // another one or still loading, so one recording's annotations never reach another's export.
    // Called on the export's thread while the main thread's event loop runs; on the main thread
    // it searches there.
    static std::shared_ptr<const Burn::Source> source(const QStringList& files, const std::optional<QString>& recording);
};
