// The annotation document and its history with no window: opening a recording's file, the
// remembered watermark and shape, a damaged file kept aside, and the undo steps saved.
#include "WorkspaceFixture.h"

#include "annotate/VellFile.h"
#include "annotate/VellHistory.h"
#include "annotate/VellJson.h"
#include "platform/CheckedFile.h"
#include "platform/Defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {
const char* const kRemembered[] = {"vellMark", "vellShape"};

class History : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ZENTREL_SUPPORT", QFile::encodeName(support.path()).constData(), 1);
        for (const char* key : kRemembered) Defaults::standard().remove(key);
    }
    void TearDown() override {
        for (const char* key : kRemembered) Defaults::standard().remove(key);
        unsetenv("ZENTREL_SUPPORT");
    }
    void reopen() { history.open(kID); }
    void writeDoc(const VellDoc& doc) { ASSERT_TRUE(VellFile::write(kKey, doc, false)); }
    QString docPath() const { return VellFile::path(kKey); }
    std::optional<VellDoc> stored() const { return VellJson::decodeDoc(fileBytes(docPath())); }

    QTemporaryDir support;
    VellHistory history;
};
}  // namespace

TEST_F(History, OpensWithoutChevronItemsAndWithTheRememberedWatermarkAndShape) {
    VellDoc stored;
    stored.items = {item(VellKind::chev, 1, 0, 2), item(VellKind::arrow, 2, 0, 2), item(VellKind::chev, 3, 0, 2),
                    item(VellKind::frame, 4, 0, 2), item(VellKind::zoom, 5, 0, 2)};
    stored.mark.mode = "text";
    stored.shape = "16:9";
    writeDoc(stored);
    reopen();
    ASSERT_EQ(history.doc().items.size(), 3u);
    EXPECT_EQ(history.doc().items[0].id, 2);
    EXPECT_EQ(history.doc().items[1].id, 4);
    EXPECT_EQ(history.doc().items[2].id, 5);
    EXPECT_EQ(history.doc().mark.mode, "text");
    EXPECT_EQ(history.doc().shape, "16:9");

    VellMark remembered;
    remembered.corner = "tl";
    Defaults::standard().setData("vellMark", *VellJson::encode(remembered));
    Defaults::standard().set("vellShape", "1:1");
    reopen();
    EXPECT_EQ(history.doc().mark, remembered);
    EXPECT_EQ(history.doc().shape, "1:1");
    // A remembered watermark that does not read is passed over; the shape is taken as stored.
    Defaults::standard().setData("vellMark", "{\"mode\":");
    Defaults::standard().set("vellShape", "4:5");
    reopen();
    EXPECT_EQ(history.doc().mark.mode, "text");
    EXPECT_EQ(history.doc().shape, "4:5");
}

TEST_F(History, AFileThatIsNoDocumentIsKeptAsideBeforeItIsSavedOver) {
    QJsonDocument newer = QJsonDocument::fromJson(*VellJson::encode([] {
        VellDoc d;
        d.items = {item(VellKind::arrow, 1, 0, 1)};
        return d;
    }()));
    QJsonObject object = newer.object();
    QJsonArray items = object["items"].toArray();
    QJsonObject blur = items[0].toObject();
    blur["kind"] = "blur";  // a kind of a newer build
    items[0] = blur;
    object["items"] = items;
    const QByteArray fromNewer = QJsonDocument(object).toJson(QJsonDocument::Compact);

    for (const QByteArray& damaged : {QByteArray("{\"items\":[{\"id\":"), fromNewer}) {
        QDir(support.path() + "/vell-test").removeRecursively();
        ASSERT_TRUE(CheckedFile::write(docPath(), damaged));
        reopen();
        EXPECT_TRUE(history.doc().items.empty());
        EXPECT_EQ(fileBytes(docPath()), damaged);  // opening alone changes nothing on disk
        history.save();
        EXPECT_EQ(fileBytes(docPath() + ".broken"), damaged);
        EXPECT_TRUE(VellJson::decodeDoc(fileBytes(docPath())));
        history.save();  // once kept, later saves only replace the document
        EXPECT_FALSE(QFile::exists(docPath() + ".broken-2"));
    }
    // A folder in the document's place is kept aside too.
    QDir(support.path() + "/vell-test").removeRecursively();
    ASSERT_TRUE(QDir().mkpath(docPath() + "/inside"));
    reopen();
    history.save();
    EXPECT_TRUE(QFileInfo(docPath() + ".broken/inside").isDir());
    EXPECT_TRUE(VellJson::decodeDoc(fileBytes(docPath())));
}

TEST_F(History, EveryCommitIsOneUndoStepAndEveryStepIsSaved) {
    // Nothing is written before a document opens.
    history.doc().items = {item(VellKind::frame, 1, 0, 1)};
    EXPECT_TRUE(history.commit());
    EXPECT_FALSE(QFile::exists(docPath()));

    reopen();
    EXPECT_TRUE(history.doc().items.empty());
    EXPECT_FALSE(history.undo());
    EXPECT_FALSE(history.redo());
    EXPECT_FALSE(history.commit());  // nothing changed

    history.doc().items = {item(VellKind::frame, 1, 0, 1)};
    ASSERT_TRUE(history.commit());
    const VellDoc one = history.doc();
    history.doc().items.push_back(item(VellKind::arrow, 2, 0, 1));
    ASSERT_TRUE(history.commit());
    EXPECT_EQ(history.undoSteps(), 2u);
    EXPECT_EQ(stored()->items.size(), 2u);

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(history.doc(), one);
    EXPECT_EQ(history.saved(), one);
    EXPECT_EQ(stored(), one);
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(stored()->items.size(), 2u);
    ASSERT_TRUE(history.undo());

    // A change left unfinished goes back to the last step; one kept is saved without a step.
    history.doc().items.clear();
    history.revert();
    EXPECT_EQ(history.doc(), one);
    history.doc().shape = "1:1";
    history.keep();
    EXPECT_EQ(history.saved().shape, "1:1");
    EXPECT_EQ(stored()->shape, "1:1");
    EXPECT_EQ(history.undoSteps(), 1u);
    EXPECT_EQ(history.redoSteps(), 1u);

    // A new step forgets what could be redone; another document starts with no steps.
    history.doc().items.clear();
    ASSERT_TRUE(history.commit());
    EXPECT_EQ(history.redoSteps(), 0u);
    history.open("another recording");
    EXPECT_EQ(history.key(), "another-recording");
    EXPECT_EQ(history.undoSteps(), 0u);
    EXPECT_TRUE(history.doc().items.empty());
}
