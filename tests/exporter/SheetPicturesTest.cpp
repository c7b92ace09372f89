// Pictures of the export dialog over a generated recording with driving data, for a person to
// look at: video, GIF and photo, wide and 9:16, one camera (watching) and the edit's cameras,
// the preview with its readout and mark, the range bar, the GIF picker; and the saved card with
// its sparks. Written into test-output as export-sheet-*.png and export-saved-*.png.
#include "SheetFixture.h"

#include "exporter/GifTrim.h"
#include "exporter/PreviewPlayer.h"
#include "exporter/PreviewView.h"
#include "exporter/SavedCard.h"
#include "exporter/Sparks.h"
#include "kit/MarkView.h"
#include "kit/Scrub.h"
#include "support/EventLoop.h"

class SheetPictures : public SheetTest {};

TEST_F(SheetPictures, EachKindAndShape) {
    struct Shot {
        QString file;
        bool watch;
        SaveKind kind;
        bool vertical;
    };
    for (const Shot& shot : std::vector<Shot>{{"export-sheet-video-watch-wide.png", true, SaveKind::video, false},
                                              {"export-sheet-video-watch-vertical.png", true, SaveKind::video, true},
                                              {"export-sheet-video-edit-wide.png", false, SaveKind::video, false},
                                              {"export-sheet-video-edit-vertical.png", false, SaveKind::video, true},
                                              {"export-sheet-gif-watch.png", true, SaveKind::gif, false},
                                              {"export-sheet-gif-edit-vertical.png", false, SaveKind::gif, true},
                                              {"export-sheet-photo-watch.png", true, SaveKind::photo, false},
                                              {"export-sheet-photo-edit.png", false, SaveKind::photo, false}}) {
        SCOPED_TRACE(shot.file.toStdString());
        // The edit: the front camera, then the back from 3 s, a cut from 9 s to the end.
        open(shot.watch ? watching(5.5)
                        : editing({{0, Camera::front}, {3, Camera::back}}, {{9, total()}}, std::nullopt, 2));
        if (shot.vertical) sheet->pickShape(true);
        waitForPreview(true);
        // Past the readout's fade-in.
        sheet->skim(1.5);
        if (shot.kind != SaveKind::video) {
            sheet->playhead()->setValue(2.5);
            sheet->pick(shot.kind);
        }
        if (shot.kind == SaveKind::gif) {
            ASSERT_TRUE(sheet->trim());
            ASSERT_TRUE(spinUntil([&] { return sheet->trim()->player()->player() != nullptr; }, 30));
        }
        spinFor(0.6);  // for the picture only: the skimmed or chosen picture shown
        picture(shot.file);
    }
}

TEST_F(SheetPictures, SavedCardWithItsSparks) {
    SavedCard* card = SavedCard::show(out.filePath("Zentrel 2024-05-01 12.00 saved moment.gif"), host.get());
    ASSERT_TRUE(card);
    // The mark lights in about 0.83 s; the words and sparks follow.
    ASSERT_TRUE(spinUntil([&] { return card->burst(); }, 5));
    const double burst = card->age();
    ASSERT_TRUE(spinUntil([&] { return card->age() >= burst + 0.35; }, 10));
    windowPicture("export-saved-sparks.png");
    ASSERT_TRUE(spinUntil([&] { return card->age() >= burst + 1.55; }, 10));
    windowPicture("export-saved-settled.png");
}
