// The saved edit of each recording: a dictionary under "edit:" + id in the user defaults with
// "sw" ([[t, camera number], ...]) and "cuts" ([[start, end], ...]), all real numbers. Each save
// carries this copy's changes since it last read or saved the edit, made to what is stored then.
#include "edit/EditModel.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdint>

namespace {
// The value as rows of numbers, or nullopt when it is not an array of arrays of numbers (an
// empty array qualifies). Rows of any length are kept for the caller to judge.
std::optional<std::vector<std::vector<double>>> numberRows(const QJsonValue& value) {
    if (!value.isArray()) return std::nullopt;
    std::vector<std::vector<double>> rows;
    for (const QJsonValue& row : value.toArray()) {
        if (!row.isArray()) return std::nullopt;
        std::vector<double> numbers;
        for (const QJsonValue& n : row.toArray()) {
            if (!n.isDouble()) return std::nullopt;
            numbers.push_back(n.toDouble());
        }
        rows.push_back(std::move(numbers));
    }
    return rows;
}

// The camera of a stored camera number, truncated toward zero; none when it is not finite,
// beyond a 64-bit integer or names no camera.
std::optional<Camera> cameraOf(double number) {
    if (!std::isfinite(number) || number <= -9223372036854775808.0 || number >= 9223372036854775808.0)
        return std::nullopt;
    const std::int64_t raw = std::int64_t(std::trunc(number));
    if (raw < 0 || raw > 5) return std::nullopt;
    return Cameras::fromRaw(int(raw));
}

// Appends [a, b]. A JSON file holds no infinite or NaN number: such a pair would be written
// with a null and make its whole list unreadable on the next run, so it is left out.
void appendPair(QJsonArray& list, double a, double b) {
    if (std::isfinite(a) && std::isfinite(b)) list.append(QJsonArray{a, b});
}


// The edit a stored value holds over `over`; nullopt when the value is no dictionary. Bad pairs
// are skipped and badly shaped lists ignored.
std::optional<EditState> stateOf(const QJsonValue& value, const EditState& over) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject stored = value.toObject();
    EditState state = over;
    if (const auto rows = numberRows(stored.value("sw"))) {
        std::vector<EditState::Switch> sw;
        for (const std::vector<double>& row : *rows) {
            if (row.size() != 2) continue;
            if (const std::optional<Camera> cam = cameraOf(row[1])) sw.push_back({row[0], *cam});
        }
        if (!sw.empty()) state.sw = std::move(sw);
    }
    if (const auto rows = numberRows(stored.value("cuts"))) {
        state.cuts.clear();
        for (const std::vector<double>& row : *rows)
            if (row.size() == 2) state.cuts.emplace_back(row[0], row[1]);
    }
    return state;
}

// The stored form of an edit; Undefined (nothing stored) for the default edit.
QJsonValue storedForm(const EditState& state) {
    if (state.isDefault()) return QJsonValue(QJsonValue::Undefined);
    QJsonArray sw, cuts;
    for (const EditState::Switch& s : state.sw) appendPair(sw, s.t, double(Cameras::raw(s.cam)));
    for (const auto& [a, b] : state.cuts) appendPair(cuts, a, b);
    return QJsonObject{{"sw", sw}, {"cuts", cuts}};
}

// `theirs` with what changed from `base` to `mine`: entries `mine` dropped are dropped, and
// entries it added replace those of `theirs` in the same slot.
template <class T, class SameSlot>
std::vector<T> withChanges(const std::vector<T>& base, const std::vector<T>& mine, std::vector<T> theirs, SameSlot sameSlot) {
    const auto holds = [](const std::vector<T>& list, const T& entry) { return std::find(list.begin(), list.end(), entry) != list.end(); };
    for (const T& entry : base)
        if (!holds(mine, entry)) std::erase(theirs, entry);
    for (const T& entry : mine) {
        if (holds(base, entry)) continue;
        std::erase_if(theirs, [&](const T& other) { return sameSlot(other, entry); });
        theirs.push_back(entry);
    }
    return theirs;
}

// Another copy's saved edit `theirs` with this copy's changes from `base` to `mine`: cuts made
// or restored here, and switches set or dropped here (one per moment, this copy's winning).
EditState mergedEdit(const EditState& base, const EditState& mine, const EditState& theirs) {
    EditState merged;
    merged.cuts = withChanges(base.cuts, mine.cuts, theirs.cuts, std::equal_to<TimeRange>());
    merged.sw = withChanges(base.sw, mine.sw, theirs.sw,
                            [](const EditState::Switch& a, const EditState::Switch& b) { return a.t == b.t; });
    // A time that is not finite is never stored, and would not sort.
    std::erase_if(merged.sw, [](const EditState::Switch& s) { return !std::isfinite(s.t); });
    std::stable_sort(merged.sw.begin(), merged.sw.end(),
                     [](const EditState::Switch& a, const EditState::Switch& b) { return a.t < b.t; });
    if (merged.sw.empty()) merged.sw = {EditState::Switch{}};
    return merged;
}
}  // namespace

QString EditModel::editKey(const QString& id) { return QStringLiteral("edit:") + id; }

void EditModel::saveEdit(const std::optional<QString>& id, const EditState& current) {
    if (!id) return;
    const EditState base = stored_ && stored_->first == *id ? stored_->second : EditState{};
    stored_ = {*id, current};
    // Another copy of the program may have saved this recording's edit since this one read it:
    // this copy's changes are made to what is stored now, so its cuts survive.
    Defaults::standard().merge(editKey(*id), [base, current](const QJsonValue& stored) {
        return storedForm(mergedEdit(base, current, stateOf(stored, EditState{}).value_or(EditState{})));
    });
}

std::optional<EditState> EditModel::loadEdit(const std::optional<QString>& id, const EditState& current) {
    if (!id) return std::nullopt;
    stored_ = {*id, current};
    const std::optional<QJsonObject> stored = Defaults::standard().dictionary(editKey(*id));
    if (!stored) return std::nullopt;
    const std::optional<EditState> state = stateOf(*stored, current);
    stored_->second = *state;
    mainBase = state->sw.empty() ? Camera::front : state->sw.front().cam;
    return state;
}
