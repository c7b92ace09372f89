// The annotation workspace as the window drives it: it follows the recording on screen, and the
// export dialog's burn-in comes only for the recording it was opened on while that recording is
// on screen, and not while another one loads.
#include "ListFixture.h"
#include "PlaybackFixture.h"

#include "annotate/VellController.h"
#include "app/ExportOpening.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

TEST_F(PlaybackTest, TheWorkspaceFollowsTheRecordingOnScreenAndBurnsInOnlyForIt) {
    launchOnFootage();
    open(saved());
    const VellController& vell = app->workspace().controller();
    ASSERT_TRUE(spinUntil([&] { return vell.key() == VellHistory::clean(saved().id); }, 10));
    const std::optional<ExportSheet::Config> dialog = ExportOpening::config(*app);
    ASSERT_TRUE(dialog);
    const std::shared_ptr<const BurnIn> burnIn = dialog->burnIn();
    ASSERT_TRUE(burnIn);
    EXPECT_EQ(burnIn->slots.size(), app->screen().engine()->timeline().slots.size());
    EXPECT_FALSE(vell.burnIn(late().id));

    // While the next recording loads, the dialog gets none; once that one is shown, only its own
    // dialog does.
    app->load(late());
    EXPECT_FALSE(dialog->burnIn());
    ASSERT_TRUE(waitPlaying(*app, late().id));
    ASSERT_TRUE(spinUntil([&] { return vell.key() == VellHistory::clean(late().id); }, 10));
    EXPECT_FALSE(dialog->burnIn());
    const std::optional<ExportSheet::Config> next = ExportOpening::config(*app);
    ASSERT_TRUE(next);
    EXPECT_TRUE(next->burnIn());
}
