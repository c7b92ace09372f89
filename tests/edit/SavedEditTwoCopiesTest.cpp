// Two copies of the program with one recording's edit open, the second a child process: a cut
// made in one copy survives changes saved by the other.
#include "edit/EditModel.h"
#include "platform/Defaults.h"
#include "support/Files.h"
#include "support/SecondCopy.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kId = QStringLiteral("SavedClips/2024-05-01_10-00-00");
const QString kKey = QStringLiteral("edit:") + kId;

// One copy's edit of the recording: its model and the state on its timeline.
struct Copy {
    EditModel model;
    EditState shown;

    // "load", "cut a b", "restore a b" (that cut goes), "switch t camera" or "reset"; answers
    // the edit this copy shows.
    QString perform(const QStringList& words) {
        const auto number = [&](int i) { return words.value(i).toDouble(); };
        const QString& verb = words.value(0);
        if (verb == u"load") {
            shown = model.loadEdit(kId, EditState{}).value_or(EditState{});
            return described(shown);
        }
        if (verb == u"cut") shown.cuts.emplace_back(number(1), number(2));
        if (verb == u"restore") std::erase(shown.cuts, TimeRange(number(1), number(2)));
        if (verb == u"switch") shown.sw.push_back({number(1), *Cameras::fromRaw(int(number(2)))});
        if (verb == u"reset") shown = EditState{};
        model.saveEdit(kId, shown);
        Defaults::standard().flush();  // as written soon after
        return described(shown);
    }
    static QString described(const EditState& state) {
        QStringList parts;
        for (const EditState::Switch& s : state.sw) parts << QString("sw %1 %2").arg(s.t).arg(Cameras::raw(s.cam));
        for (const TimeRange& cut : state.cuts) parts << QString("cut %1 %2").arg(cut.first).arg(cut.second);
        return parts.join(", ");
    }
};

// The edit in the settings file, as the next copy to start reads it.
QString stored() {
    const QJsonValue value = QJsonDocument::fromJson(readFile(Defaults::standard().path())).object().value(kKey);
    return value.isObject() ? QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact))
                            : QStringLiteral("(none)");
}
}  // namespace

// The second copy: it serves the first copy's requests.
TEST(SavedEditSecondCopy, Serves) {
    if (!SecondCopy::isSecondCopy()) GTEST_SKIP() << "a second copy for the two-copies test";
    Copy copy;
    SecondCopy::serve([&](const QStringList& words) { return copy.perform(words); });
}

TEST(SavedEditTwoCopies, ACutMadeInOneCopySurvivesTheOthersChanges) {
    Defaults::standard().remove(kKey);
    Copy first;
    first.perform({"cut", "10", "20"});
    first.perform({"load"});
    SecondCopy second("SavedEditSecondCopy.Serves");
    ASSERT_EQ(second.ask("load"), "sw 0 0, cut 10 20");

    EXPECT_EQ(second.ask("cut 30 40"), "sw 0 0, cut 10 20, cut 30 40");
    EXPECT_EQ(first.perform({"cut", "50", "60"}), "sw 0 0, cut 10 20, cut 50 60");
    EXPECT_EQ(stored(), R"({"cuts":[[10,20],[30,40],[50,60]],"sw":[[0,0]]})");

    // A cut restored in one copy goes; a switch set in the other joins the rest.
    EXPECT_EQ(second.ask("restore 10 20"), "sw 0 0, cut 30 40");
    EXPECT_EQ(first.perform({"switch", "5", "1"}), "sw 0 0, sw 5 1, cut 10 20, cut 50 60");
    EXPECT_EQ(stored(), R"({"cuts":[[30,40],[50,60]],"sw":[[0,0],[5,1]]})");

    // A reset takes back what that copy knew of; the other's later cut stays.
    EXPECT_EQ(second.ask("reset"), "sw 0 0");
    EXPECT_EQ(stored(), R"({"cuts":[[50,60]],"sw":[[0,0],[5,1]]})");
    EXPECT_EQ(first.perform({"reset"}), "sw 0 0");
    EXPECT_EQ(stored(), "(none)");
}
