/*
 * Merges two documents that grew from one base, deciding item by item through the ids and field by
 * field for the rest. The first pass walks theirs, which keeps the stored order and the other
 * copy's additions. The second walks mine and appends what the first could not place: items
 * changed here but removed there, and items new here.
 */
#include "annotate/VellMerge.h"

#include <algorithm>
#include <limits>
#include <set>

namespace {
const VellItem* find(const VellDoc& doc, std::int64_t id) {
    const auto found = std::find_if(doc.items.begin(), doc.items.end(), [id](const VellItem& item) { return item.id == id; });
    return found == doc.items.end() ? nullptr : &*found;
}

template <class T>
const T& changed(const T& base, const T& mine, const T& theirs) {
    // When both sides changed the value, mine wins.
    return mine == base ? theirs : mine;
}

// An id none of `used` holds: past the largest, else the smallest free one.
std::int64_t freeID(const std::set<std::int64_t>& used) {
    if (used.empty()) return 1;
    if (*used.rbegin() < std::numeric_limits<std::int64_t>::max()) return *used.rbegin() + 1;
    // Reached only when the largest id is the type's maximum, where adding one would overflow.
    std::int64_t id = 1;
    while (used.count(id)) ++id;
    return id;
}
}  // namespace

namespace VellMerge {

Result merge(const VellDoc& base, const VellDoc& mine, const VellDoc& theirs) {
    Result result;
    VellDoc& doc = result.doc;
    doc.mark = changed(base.mark, mine.mark, theirs.mark);
    doc.shape = changed(base.shape, mine.shape, theirs.shape);
    doc.cropX = changed(base.cropX, mine.cropX, theirs.cropX);

    for (const VellItem& stored : theirs.items) {
        const VellItem* before = find(base, stored.id);
        const VellItem* now = find(mine, stored.id);
        if (before && !now) continue;  // removed here
        // With no base item under this id, the stored one is kept as it is; an item of mine with
        // the same id follows renumbered in the second pass.
        doc.items.push_back(before && *now != *before ? *now : stored);
    }
    // Includes base, so an id that both copies have removed is not handed out again.
    std::set<std::int64_t> used;
    for (const VellDoc* d : {&base, &mine, &theirs})
        for (const VellItem& item : d->items) used.insert(item.id);
    for (const VellItem& item : mine.items) {
        const VellItem* before = find(base, item.id);
        const VellItem* stored = find(theirs, item.id);
        if (before) {
            if (*before != item && !stored) doc.items.push_back(item);  // changed here, removed there
            continue;
        }
        if (!stored) {
            doc.items.push_back(item);
        } else {
            // Another copy's new item, however like this one: both stay.
            VellItem moved = item;
            moved.id = freeID(used);
            // Without this, two clashing items in one merge would get the same new id.
            used.insert(moved.id);
            result.renumbered.emplace_back(item.id, moved.id);
            doc.items.push_back(moved);
        }
    }
    return result;
}

}  // namespace VellMerge
