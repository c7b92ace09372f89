#pragma once
#include "annotate/VellDoc.h"

#include <cstdint>
#include <utility>
#include <vector>

// Two copies of the program with one recording's annotations open: each save builds on the
// document another copy saved meanwhile instead of replacing it.
namespace VellMerge {

struct Result {
    VellDoc doc;  // what to write
    // Items this copy added whose id another copy's new item took there: each gets a new id,
    // (old, new), which this copy then uses too.
    std::vector<std::pair<std::int64_t, std::int64_t>> renumbered;
};

// `theirs` (the document stored now) with this copy's changes from `base` (the document as
// this copy last read or wrote it) to `mine`, by item id: items removed here go, items changed
// here take this copy's form (also when the other copy removed them), items added here are
// appended; what this copy left as it was keeps the other copy's form, or its removal. The
// mark, the shape and the crop take this copy's value where it changed them.
Result merge(const VellDoc& base, const VellDoc& mine, const VellDoc& theirs);

}  // namespace VellMerge
