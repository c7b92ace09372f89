/*
 * Keeps the undo history of whole edit states and does the arithmetic on cuts. An edit is recorded
 * with pushHistory before it changes; undo and redo then pass states between two stacks through
 * step, and the caller puts the returned state back. The static functions hold no state:
 * keepRanges turns cuts into kept pieces, and keptLength and firstKeep are read off its result.
 */
#include "edit/EditModel.h"

#include <algorithm>

void EditModel::reset() {
    mainBase = Camera::front;
    viewOverride.reset();
    history_.clear();
    redoStack_.clear();
    held.reset();
    selRange.reset();
    // Forgets whose edit was last read or saved, so a save without a load before it takes the
    // default edit as its base.
    stored_.reset();
}

void EditModel::pushHistory(const EditState& current) {
    redoStack_.clear();
    // Leaves 49 of the newest states, so the push below brings the stack to 50 at most and the
    // oldest are lost first.
    if (int(history_.size()) >= historyLimit) history_.erase(history_.begin(), history_.end() - (historyLimit - 1));
    history_.push_back(current);
}

std::optional<EditState> EditModel::undo(const EditState& current) { return step(history_, redoStack_, current); }

std::optional<EditState> EditModel::redo(const EditState& current) { return step(redoStack_, history_, current); }

std::optional<EditState> EditModel::menuUndo(const EditState& current) {
    return editMode ? undo(current) : std::nullopt;
}

std::optional<EditState> EditModel::menuRedo(const EditState& current) {
    return editMode ? redo(current) : std::nullopt;
}

// Undo and redo are this one exchange with the stacks swapped: one state leaves `from`, and
// `current` enters `to`, so the opposite step can bring it back.
std::optional<EditState> EditModel::step(std::vector<EditState>& from, std::vector<EditState>& to,
                                         const EditState& current) {
    if (from.empty()) return std::nullopt;
    EditState state = std::move(from.back());
    from.pop_back();
    to.push_back(current);  // no cap: every redo state came off the history
    return state;
}

std::vector<TimeRange> EditModel::keepRanges(const std::vector<TimeRange>& cuts, std::optional<double> total,
                                             double minGap) {
    if (!total) return {};
    std::vector<TimeRange> sorted = cuts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const TimeRange& a, const TimeRange& b) { return a.first < b.first; });
    std::vector<TimeRange> kept;
    // The cursor is the end of everything cut so far. Cuts (5,8) and (2,6) of a 10 s recording
    // sort to (2,6), (5,8) and keep (0,2) and (8,10).
    double cursor = 0;
    for (const auto& [start, end] : sorted) {
        if (start - cursor > minGap) kept.emplace_back(cursor, start);
        // The max matters for a cut lying inside an earlier one, which would otherwise pull the
        // cursor back and keep removed time.
        cursor = std::max(cursor, end);
    }
    if (*total - cursor > minGap) kept.emplace_back(cursor, *total);
    return kept;
}

double EditModel::keptLength(const std::vector<TimeRange>& cuts, std::optional<double> total) {
    double sum = 0;
    for (const auto& [a, b] : keepRanges(cuts, total)) sum += b - a;
    return sum;
}

double EditModel::firstKeep(const std::vector<TimeRange>& cuts, std::optional<double> total) {
    const std::vector<TimeRange> kept = keepRanges(cuts, total);
    // A 0 can also be a real piece starting at 0, so the result alone does not tell whether
    // anything is kept.
    return kept.empty() ? 0 : kept.front().first;
}

std::optional<TimeRange> EditModel::cutAt(const std::vector<TimeRange>& cuts, double t) {
    for (const TimeRange& c : cuts)
        if (c.first <= t && t < c.second) return c;
    return std::nullopt;
}

std::vector<TimeRange> EditModel::cutsAround(TimeRange range, std::optional<double> total) {
    if (!total) return {};
    std::vector<TimeRange> cuts;
    if (range.first > 0.05) cuts.emplace_back(0, range.first);
    if (range.second < *total - 0.05) cuts.emplace_back(range.second, *total);
    return cuts;
}

std::optional<TimeRange> EditModel::within(TimeRange range, double total) {
    const TimeRange part{std::max(range.first, 0.0), std::min(range.second, total)};
    // Negated so that a NaN end is refused as well as an empty range.
    if (!(part.first < part.second)) return std::nullopt;
    return part;
}

std::vector<TimeRange> EditModel::mergeCuts(std::vector<TimeRange> cuts) {
    std::stable_sort(cuts.begin(), cuts.end(), [](const TimeRange& a, const TimeRange& b) { return a.first < b.first; });
    std::vector<TimeRange> merged;
    for (const TimeRange& c : cuts) {
        // Sorted by start, a cut can only join the last merged one: (1,3), (3,5), (4,4.5) become
        // (1,5).
        if (!merged.empty() && merged.back().second + 0.000001 >= c.first)
            merged.back().second = std::max(merged.back().second, c.second);
        else
            merged.push_back(c);
    }
    return merged;
}
