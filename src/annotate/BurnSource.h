#pragma once
#include "annotate/VellDoc.h"
#include "core/EventTimeline.h"
#include "core/TurnFinder.h"

#include <QStringList>
#include <set>
#include <vector>

// What an export burns in from the annotation workspace: the clips of the recording, a copy of
// its document as it was when the export asked, and the turns and driving track found afresh in
// the clips the export reads and their neighbours. A plain value.
struct BurnSource {
    std::vector<Slot> slots;
    VellDoc doc;
    std::vector<Turn> turns;
    std::vector<TurnFinder::P> drive;

    // What the main thread hands the search: copies, shared with nothing.
    struct Request {
        std::vector<Slot> slots;
        VellDoc doc;
        std::set<int> searched;
    };
    // The slots holding any of `files`, each with the slot before and after it.
    static std::set<int> searched(const std::vector<Slot>& slots, const QStringList& files);
    // Runs the turn search over the request's slots; blocks while it reads clips. Any thread.
    static BurnSource find(Request request);
};
