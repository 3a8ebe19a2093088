// Test helpers for the editor toolkit and its controls: PNG pictures drawn
// with cairo in memory, a set of embedded resources that a test installs for
// its lifetime, and a recording control listener.
#pragma once

#include "gui.h"
#include "os_resources.h"

#include <cairo.h>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace guitest {

inline cairo_status_t appendPngBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* bytes = static_cast<std::vector<unsigned char>*>(closure);
    bytes->insert(bytes->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

// A width × height ARGB picture painted by paint (starting fully transparent).
inline std::vector<unsigned char> makePng(int width, int height, const std::function<void(cairo_t*)>& paint)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    paint(cr);
    cairo_destroy(cr);
    std::vector<unsigned char> bytes;
    cairo_surface_write_to_png_stream(surface, appendPngBytes, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

inline void fillArea(cairo_t* cr, double x, double y, double w, double h, const CColor& c)
{
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// Opaque pictures of width × pictureHeight stacked vertically, one colour each.
inline std::vector<unsigned char> stripPng(int width, int pictureHeight, const std::vector<CColor>& colors)
{
    return makePng(width, pictureHeight * static_cast<int>(colors.size()), [&](cairo_t* cr) {
        for (size_t i = 0; i < colors.size(); ++i)
            fillArea(cr, 0, pictureHeight * static_cast<double>(i), width, pictureHeight, colors[i]);
    });
}

// A distinct opaque colour for picture k (k < 64).
inline CColor pictureColor(int k)
{
    return CColor{static_cast<unsigned char>(10 + 3 * k), static_cast<unsigned char>(200 - 2 * k),
                  static_cast<unsigned char>(40 + k), 255};
}

// Embedded resources installed from construction to destruction. Add every
// entry before install().
class TestResources {
public:
    ~TestResources() { osRemoveResourceTable(&table); }

    void add(const std::string& name, const std::string& type, std::vector<unsigned char> bytes)
    {
        names.push_back(name);
        types.push_back(type);
        data.push_back(std::move(bytes));
    }
    void addBitmap(long number, std::vector<unsigned char> png)
    {
        char name[24];
        CBitmap::resourceNameFor(number, name, sizeof(name));
        add(name, "png", std::move(png));
    }
    void addInfo(const std::string& key, const std::string& value)
    {
        infoKeys.push_back(key);
        infoValues.push_back(value);
    }
    void install()
    {
        resources.clear();
        for (size_t i = 0; i < names.size(); ++i)
            resources.push_back({names[i].c_str(), types[i].c_str(), data[i].data(), data[i].size()});
        info.clear();
        for (size_t i = 0; i < infoKeys.size(); ++i)
            info.push_back({infoKeys[i].c_str(), infoValues[i].c_str()});
        table = {resources.data(), static_cast<int>(resources.size()), info.data(), static_cast<int>(info.size())};
        osAddResourceTable(&table);
    }

private:
    std::deque<std::string> names, types, infoKeys, infoValues;
    std::deque<std::vector<unsigned char>> data;
    std::vector<OsResource> resources;
    std::vector<OsInfoEntry> info;
    OsResourceTable table = {};
};

// Remembers every report it hears; can take modified presses away.
class RecordingListener : public CControlListener {
public:
    void valueChanged(CControl* control) override
    {
        changedTags.push_back(control->getTag());
        changedValues.push_back(control->getValue());
    }
    long controlModifierClicked(CControl* control, long button) override
    {
        modifierClicks.push_back({control->getTag(), button});
        return takeModifierClicks ? 1 : 0;
    }

    std::vector<long> changedTags;
    std::vector<float> changedValues;
    std::vector<std::pair<long, long>> modifierClicks;
    bool takeModifierClicks = false;
};

// A control that paints its whole rectangle in one colour and counts its drawings.
class FillControl : public CControl {
public:
    FillControl(const CRect& size, long tag, const CColor& color) : CControl(size, nullptr, tag), color(color) {}
    void draw(CDrawContext* context) override
    {
        ++drawings;
        context->setFillColor(color);
        context->fillRect(size);
        setDirty(false);
    }
    CColor color;
    int drawings = 0;
};

// Records the edit brackets the frame passes on.
class EditLogEditor : public AEffGUIEditor {
public:
    EditLogEditor() : AEffGUIEditor(nullptr) {}
    void beginEdit(long index) override { edits.push_back(index); }
    void endEdit(long index) override { edits.push_back(-1 - index); }
    std::vector<long> edits;
};

inline bool sameColor(const CColor& a, const CColor& b, int tolerance = 0)
{
    auto near = [tolerance](int x, int y) { return x - y <= tolerance && y - x <= tolerance; };
    return near(a.red, b.red) && near(a.green, b.green) && near(a.blue, b.blue);
}

// The colour c composited over an opaque background.
inline CColor blendOver(const CColor& c, const CColor& background)
{
    auto mix = [&](int top, int bottom) {
        return static_cast<unsigned char>((top * c.alpha + bottom * (255 - c.alpha) + 127) / 255);
    };
    return CColor{mix(c.red, background.red), mix(c.green, background.green), mix(c.blue, background.blue), 255};
}

}  // namespace guitest
