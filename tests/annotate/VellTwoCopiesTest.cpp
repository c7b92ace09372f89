// Two copies of the program with one recording's annotations open, the second a child process:
// each save keeps the items the other copy added, changed or removed since.
#include "WorkspaceFixture.h"

#include "annotate/VellController.h"
#include "annotate/VellFile.h"
#include "annotate/VellJson.h"
#include "support/SecondCopy.h"

#include <gtest/gtest.h>

namespace {
// "id:text" of every item, in order.
QString described(const VellDoc& doc) {
    QStringList items;
    for (const VellItem& item : doc.items) items << QString::number(item.id) + u':' + item.text;
    return items.join(u' ');
}

QString stored() {
    const std::optional<VellDoc> doc = VellJson::decodeDoc(fileBytes(VellFile::path(kKey)));
    return doc ? described(*doc) : QStringLiteral("(no document)");
}

// The workspace's own operations on the open document, as "verb id [text]"; answers the
// document this copy shows.
QString perform(VellController& vell, const QStringList& words) {
    const std::int64_t id = words.value(1).toLongLong();
    const QString& verb = words.value(0);
    if (verb == u"open") {
        vell.open(kID);
    } else if (verb == u"duplicate") {
        vell.select(id);
        vell.duplicate();
    } else if (verb == u"remove") {
        vell.remove(id);
    } else if (verb == u"text") {
        vell.change(id, [&](VellItem& item) { item.text = words.value(2); });
        vell.commit();
    } else if (verb == u"undo") {
        vell.undo();
    }
    return described(vell.doc());
}
}  // namespace

// The second copy: it serves the first copy's requests.
TEST(VellSecondCopy, Serves) {
    if (!SecondCopy::isSecondCopy()) GTEST_SKIP() << "a second copy for the two-copies test";
    TestHost host;  // no recording plays in it
    VellController vell(host);
    SecondCopy::serve([&](const QStringList& words) { return perform(vell, words); });
}

TEST_F(Workspace, TwoCopiesWithOneDocumentOpenKeepEachOthersChanges) {
    open([] {
        VellDoc doc;
        doc.items = {item(VellKind::label, 1, 0, 2)};
        return doc;
    }());
    SecondCopy second("VellSecondCopy.Serves");
    ASSERT_EQ(second.ask("open"), "1:");

    // Both add the same copy of item 1, each as id 2 in its own document: the later save keeps
    // the earlier's and moves its own to a free id, which it then uses too.
    EXPECT_EQ(second.ask("duplicate 1"), "1: 2:");
    EXPECT_EQ(stored(), "1: 2:");
    EXPECT_EQ(perform(*made, {"duplicate", "1"}), "1: 3:");
    EXPECT_EQ(made->selected(), 3);
    EXPECT_EQ(stored(), "1: 2: 3:");

    // A removal in one copy and a change in the other both hold.
    EXPECT_EQ(second.ask("remove 1"), "2:");
    EXPECT_EQ(stored(), "2: 3:");
    EXPECT_EQ(perform(*made, {"text", "3", "mine"}), "1: 3:mine");
    EXPECT_EQ(stored(), "2: 3:mine");
    EXPECT_EQ(second.ask("text 2 theirs"), "2:theirs");
    EXPECT_EQ(stored(), "2:theirs 3:mine");

    // Undo takes back this copy's own step only.
    EXPECT_EQ(perform(*made, {"undo"}), "1: 3:");
    EXPECT_EQ(stored(), "2:theirs 3:");
}
