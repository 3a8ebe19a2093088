// Names under which the artwork is embedded, shared by the generator that
// writes the resource table and by whoever looks the entries up. Pictures are
// "bmp<number>" of type "png" (the toolkit's naming); the editor's bitmap font
// is the pair "<base name>.png" and "<base name>.tab", found through the
// information dictionary's "VudezizoInfo_<font number>". A picture's
// companion drawn at twice the resolution is "<name>@2x" of the same type.
#pragma once

constexpr const char* kEditorFontBaseName = "tressmor_font";
constexpr const char* kEditorLightFontBaseName = "tressmor_font_light";
constexpr const char* kEditorFontInfoKeyFormat = "VudezizoInfo_%d";
