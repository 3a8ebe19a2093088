// The engine names as the selector pictures show them: each fits its cell with
// a free pixel column on both sides, so no name touches the selector's border
// or the rule between its columns (the 2x pictures are the same drawing doubled).
#include <gtest/gtest.h>

#include "art_engines.h"
#include "pixel_font.h"
#include "zelEditorLayout.h"

namespace {

TEST(ArtEngines, EveryCellNameFitsItsSelectorCellWithRoomOnBothSides)
{
    const zelLayoutEntry* selector = zelFindLayoutEntry(kParamHiEngineType);
    ASSERT_NE(selector, nullptr);
    // A cell's inside: width / columns pixels, less the rule or border beside it.
    const int inside = selector->rect.width() / kSelectorColumns - 1;
    for (const ArtEngine& engine : kArtEngines) {
        int width = smallFont().measure(engine.cellName);
        EXPECT_LE(width, inside - 2) << engine.cellName << " is " << width << " pixels in a cell of " << inside;
    }
}

}  // namespace
