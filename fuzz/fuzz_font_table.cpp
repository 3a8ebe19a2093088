// The bitmap font's glyph table: any bytes as the "tab" resource of a font
// whose glyph image is the plug-in's own, looked up glyph by glyph and drawn
// as text of every justification into an offscreen frame.
//
// Input layout: one byte chooses the font's base name (the real one, or one
// of a length around the image-name limit), one the justification, one the
// alpha, the next up to 24 bytes are the text to draw, the rest is the table.
//
// Beyond the sanitizers' findings the run stops when a promise breaks: more
// glyphs than the table holds or than the limit allows, or a character's
// glyph that is neither one of the table's records nor the first one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gui_frame.h"
#include "kxcontrols.h"
#include "os_resources.h"
#include "tressmor_resources.h"

namespace {

constexpr long kFuzzFontNumber = 31999;

[[noreturn]] void fail(const char* what, long detail)
{
    std::fprintf(stderr, "broken promise: %s (%ld)\n", what, detail);
    std::abort();
}

uint16_t readLittleEndian16(const unsigned char* bytes)
{
    return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

bool sameGlyph(const CVudezizoCharInfo& info, const unsigned char* record)
{
    const uint16_t fields[] = {info.code,  info.reserved, info.x,      info.y,
                               info.width, info.height,   info.offset, info.advance};
    for (int f = 0; f < 8; ++f)
        if (fields[f] != readLittleEndian16(record + 2 * f))
            return false;
    return true;
}

// A glyph must be one of the records that lie wholly inside the table.
void checkGlyphs(CVudezizoResource& font, const std::vector<unsigned char>& table)
{
    const int header = CVudezizoResource::kTableHeaderSize;
    const int record = CVudezizoResource::kGlyphRecordSize;
    long present = table.size() < static_cast<size_t>(header) ? 0 : static_cast<long>((table.size() - header) / record);
    if (font.getGlyphCount() < 0 || font.getGlyphCount() > present ||
        font.getGlyphCount() > CVudezizoResource::kMaxGlyphs)
        fail("glyph count beyond the table or the limit", font.getGlyphCount());
    for (int c = -128; c < 128; ++c) {
        CVudezizoCharInfo info = font.getCharacterInfo(static_cast<char>(c));
        static const unsigned char kEmptyRecord[CVudezizoResource::kGlyphRecordSize] = {};
        bool known = font.getGlyphCount() == 0 && sameGlyph(info, kEmptyRecord);
        for (int i = 0; i < font.getGlyphCount() && !known; ++i)
            known = sameGlyph(info, table.data() + header + i * record);
        if (!known)
            fail("a glyph that is no record of the table", c);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tressmorRegisterResources();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    uint8_t nameChoice = in.ConsumeIntegral<uint8_t>();
    // Mostly the real image; now and then a name at or around the 40-byte image-name limit.
    std::string name = nameChoice < 200 ? std::string(kEditorFontBaseName)
                                        : std::string(static_cast<size_t>(nameChoice - 200), 'f');
    short justification = static_cast<short>(in.ConsumeIntegralInRange(-1, 3));
    unsigned char alpha = in.ConsumeIntegral<unsigned char>();
    std::string text = in.ConsumeRandomLengthString(24);
    std::vector<unsigned char> table = in.ConsumeRemainingBytes<unsigned char>();

    char key[40];
    std::snprintf(key, sizeof key, kEditorFontInfoKeyFormat, static_cast<int>(kFuzzFontNumber));
    OsResource resource = {name.c_str(), "tab", table.empty() ? nullptr : table.data(), table.size()};
    OsInfoEntry info = {key, name.c_str()};
    OsResourceTable fuzzTable = {&resource, 1, &info, 1};
    osAddResourceTable(&fuzzTable);

    auto* font = new CVudezizoResource(kFuzzFontNumber);
    checkGlyphs(*font, table);
    {
        CFrame frame(CRect(0, 0, 120, 24), nullptr, nullptr);
        auto* display = new CKXTextDisplay(CRect(4, 4, 116, 20), 0, font);
        display->setJustification(justification);
        display->setAlpha(alpha);
        display->setDisplayString(text);
        frame.addView(display);
        frame.draw();
        display->setDisplayStringAtPosition(text, static_cast<short>(text.size() / 2));
        frame.idle();
    }
    font->forget();
    osRemoveResourceTable(&fuzzTable);
    return 0;
}
