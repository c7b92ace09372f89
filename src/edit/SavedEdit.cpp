// The saved edit of each recording: a dictionary under "edit:" + id in the user defaults with
// "sw" ([[t, camera number], ...]) and "cuts" ([[start, end], ...]), all real numbers.
#include "edit/EditModel.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonObject>
#include <cmath>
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
}  // namespace

QString EditModel::editKey(const QString& id) { return QStringLiteral("edit:") + id; }

void EditModel::saveEdit(const std::optional<QString>& id, const EditState& current) {
    if (!id) return;
    if (current.isDefault()) {
        Defaults::standard().remove(editKey(*id));
        return;
    }
    QJsonArray sw, cuts;
    for (const EditState::Switch& s : current.sw) appendPair(sw, s.t, double(Cameras::raw(s.cam)));
    for (const auto& [a, b] : current.cuts) appendPair(cuts, a, b);
    Defaults::standard().set(editKey(*id), QJsonObject{{"sw", sw}, {"cuts", cuts}});
}

std::optional<EditState> EditModel::loadEdit(const std::optional<QString>& id, const EditState& current) {
    if (!id) return std::nullopt;
    const std::optional<QJsonObject> stored = Defaults::standard().dictionary(editKey(*id));
    if (!stored) return std::nullopt;
    EditState state = current;
    if (const auto rows = numberRows(stored->value("sw"))) {
        std::vector<EditState::Switch> sw;
        for (const std::vector<double>& row : *rows) {
            if (row.size() != 2) continue;
            if (const std::optional<Camera> cam = cameraOf(row[1])) sw.push_back({row[0], *cam});
        }
        if (!sw.empty()) state.sw = std::move(sw);
    }
    if (const auto rows = numberRows(stored->value("cuts"))) {
        state.cuts.clear();
        for (const std::vector<double>& row : *rows)
            if (row.size() == 2) state.cuts.emplace_back(row[0], row[1]);
    }
    mainBase = state.sw.empty() ? Camera::front : state.sw.front().cam;
    return state;
}
