// The annotation workspace as the window drives it: it follows the recording on screen, and an
// export's burn source answers only for that recording, and not while another one loads.
#include "ListFixture.h"
#include "PlaybackFixture.h"

#include "annotate/VellBurn.h"
#include "annotate/VellController.h"
#include "player/PlaybackEngine.h"
#include "support/EventLoop.h"

TEST_F(PlaybackTest, TheWorkspaceFollowsTheRecordingOnScreenAndBurnsInOnlyForIt) {
    launchOnFootage();
    open(saved());
    VellController& vell = VellController::shared();
    ASSERT_TRUE(spinUntil([&] { return vell.key() == VellController::clean(saved().id); }, 10));
    const std::vector<Slot> slots = app->screen().engine()->timeline().slots;
    const QStringList files{slots.at(1).urls.at(Camera::front)};
    const std::shared_ptr<const Burn::Source> source = VellBurn::source(files, saved().id);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->slots.size(), slots.size());
    EXPECT_FALSE(VellBurn::source(files, late().id));
    EXPECT_FALSE(VellBurn::source(files, std::nullopt));

    // While the next recording loads, neither answers; once it is shown, only it does.
    app->load(late());
    EXPECT_FALSE(VellBurn::source(files, saved().id));
    ASSERT_TRUE(waitPlaying(*app, late().id));
    ASSERT_TRUE(spinUntil([&] { return vell.key() == VellController::clean(late().id); }, 10));
    EXPECT_FALSE(VellBurn::source(files, saved().id));
    EXPECT_TRUE(VellBurn::source({app->screen().engine()->timeline().slots.at(1).urls.at(Camera::front)}, late().id));
}
