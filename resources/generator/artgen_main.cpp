// tressmor-artgen: draws every picture of the editor and its bitmap font, and
// writes them as the C++ source of the plug-in's resource table.
//
//   tressmor-artgen OUTPUT.cpp [PNG_FOLDER]
//
// With a folder, each file is also written there as it is embedded, to look at.

#include "art_background.h"
#include "art_controls.h"
#include "art_embed.h"
#include "art_font.h"
#include "art_canvas.h"
#include "art_info.h"
#include "tressmor_resource_names.h"
#include "zelEditorLayout.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

namespace {

// Numbers are padded to five digits: 42 becomes bmp00042. The buffer holds the prefix, the 20
// characters of the longest 64-bit long and the closing zero.
std::string bitmapName(long number)
{
    char name[24];
    std::snprintf(name, sizeof(name), "bmp%05ld", number);
    return name;
}

// Returns the first entry with this number. A number the layout lacks ends the program, which
// happens before any output is written because all the drawing comes first.
const zelLayoutEntry& entryWithBitmap(long number)
{
    for (const zelLayoutEntry& entry : kEditorLayout) {
        if (entry.bitmap == number)
            return entry;
    }
    std::fprintf(stderr, "artgen: no view uses bitmap %ld\n", number);
    std::exit(1);
}

std::vector<std::string> sizeCells()
{
    std::vector<std::string> cells;
    for (int size : kEditorSizes)
        cells.push_back(std::to_string(size) + "%");
    return cells;
}

// Every picture at scale 1 and, as "<name>@2x", at scale 2: the editor's
// pictures at 200 % are drawn, never enlarged.
void drawPictures(std::vector<ArtResource>& resources, int scale)
{
    std::string suffix = scale == 1 ? "" : "@2x";
    // Takes the bytes by value, so a temporary is moved in while a named vector passed to it is
    // copied and stays usable.
    auto add = [&](long number, std::vector<unsigned char> png) {
        resources.push_back({bitmapName(number) + suffix, "png", std::move(png)});
    };
    add(kBitmapBackground, drawBackground(kEditorWidth, kEditorHeight, scale));

    // Drawn once and added under ten numbers; the copies are identical, which lets the embedded
    // source share their bytes.
    std::vector<unsigned char> knob = drawFilmKnobStrip(kFilmKnobPictures, kFilmKnobSize, scale);
    for (long number = 10001; number <= 10010; ++number)
        add(number, knob);

    // Sizes are taken from the layout, so a control that changes size there gets a matching
    // picture here.
    const zelLayoutRect& mode = entryWithBitmap(10011).rect;
    add(10011, drawModeButton(mode.width(), mode.height(), scale));
    // The band switches' pictures, 10012 onwards, top row (Hi) first.
    const char* rowNames[kZelBandCount] = {"HI", "MID", "LO"};
    // Row 0 is bitmap 10012 and carries HI. The names, the numbers and the layout must keep this
    // same order. Only the width is passed on, since the button picture is square.
    for (int row = 0; row < kZelBandCount; ++row) {
        const zelLayoutRect& button = entryWithBitmap(10012 + row).rect;
        add(10012 + row, drawBandButton(button.width(), rowNames[row], scale));
    }

    const zelLayoutRect& selector = entryWithBitmap(kBitmapSelector).rect;
    add(kBitmapSelector,
        drawSelectorStrip(selector.width(), selector.height(), kSelectorRows, kSelectorColumns, scale));

    // This view uses the entry's picture rectangle for its size, where the others use rect.
    const zelLayoutEntry& info = entryWithBitmap(kBitmapInfo);
    add(kBitmapInfo, drawInfoPicture(info.picture.width(), info.picture.height(), scale));

    const zelLayoutRect& size = entryWithBitmap(kBitmapSize).rect;
    add(kBitmapSize, drawSizeStrip(size.width(), size.height(), sizeCells(), scale));
    // The oversampling control has the same form as the size control, one row of text cells, so it
    // shares the drawing function.
    const zelLayoutRect& oversampling = entryWithBitmap(kBitmapOversampling).rect;
    add(kBitmapOversampling,
        drawSizeStrip(oversampling.width(), oversampling.height(),
                      std::vector<std::string>(std::begin(kZelOversamplingTexts), std::end(kZelOversamplingTexts)),
                      scale));
    const zelLayoutRect& hint = entryWithBitmap(kBitmapHintBlank).rect;
    add(kBitmapHintBlank, drawHintBlank(kEditorWidth, kEditorHeight, hint, scale));

    ArtFont font = drawEditorFont(artRgb(0x000000), scale);
    // Moving the image out leaves the table untouched, so it can still be moved further down.
    resources.push_back({kEditorFontBaseName + suffix, "png", std::move(font.png)});
    ArtFont light = drawEditorFont(palette::kChassisText, scale);
    resources.push_back({kEditorLightFontBaseName + suffix, "png", std::move(light.png)});
    // The tables are the same at both scales, so they are stored once, under the plain names
    // without a suffix.
    if (scale == 1) {
        resources.push_back({kEditorFontBaseName, "tab", std::move(font.table)});
        resources.push_back({kEditorLightFontBaseName, "tab", std::move(light.table)});
    }
}

std::vector<ArtResource> drawAll()
{
    std::vector<ArtResource> resources;
    drawPictures(resources, 1);
    drawPictures(resources, 2);
    return resources;
}

// The folder must already exist, as fopen does not create it. Files of the same name are
// overwritten, and the first failure stops the loop with the earlier files left in place.
bool saveFiles(const std::string& folder, const std::vector<ArtResource>& resources)
{
    for (const ArtResource& resource : resources) {
        std::string path = folder + "/" + resource.name + "." + resource.type;
        std::FILE* out = std::fopen(path.c_str(), "wb");
        if (out == nullptr)
            return false;
        bool written = std::fwrite(resource.bytes.data(), 1, resource.bytes.size(), out) == resource.bytes.size();
        // fclose stands first in the test so that the file is closed even after a short write. Its
        // result counts too, because buffered data may fail to reach the disk only then.
        if (std::fclose(out) != 0 || !written)
            return false;
    }
    return true;
}

}  // namespace

// Returns 2 for wrong usage, 1 when writing fails and 0 on success.
int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: tressmor-artgen OUTPUT.cpp [PNG_FOLDER]\n");
        return 2;
    }
    std::vector<ArtResource> resources = drawAll();
    char key[32], lightKey[32];
    // Each info entry ties a font number, formatted into its key, to the base name under which
    // that font's image and table are stored.
    std::snprintf(key, sizeof(key), kEditorFontInfoKeyFormat, static_cast<int>(kFontNumber));
    std::snprintf(lightKey, sizeof(lightKey), kEditorFontInfoKeyFormat, static_cast<int>(kLightFontNumber));
    std::vector<ArtInfo> info = {{key, kEditorFontBaseName}, {lightKey, kEditorLightFontBaseName}};
    if (!writeResourceSource(argv[1], "kTressmorArtwork", resources, info)) {
        std::fprintf(stderr, "artgen: cannot write %s\n", argv[1]);
        return 1;
    }
    // The source file is complete by now, so a failure here still leaves it written.
    if (argc == 3 && !saveFiles(argv[2], resources)) {
        std::fprintf(stderr, "artgen: cannot write the pictures into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
