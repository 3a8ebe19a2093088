// What a parameter's display shows over its whole range, read from the plug-in
// itself: the stretches of host values that show one text, the range of the
// numbers it shows, and its words (a switch's "Off" and "On", a list of modes).
#pragma once

#include <string>
#include <vector>

#include "vsthost.h"

struct DisplayStretch {
    std::string text;
    float first, last;  // the host values that show it, at the scan's resolution
};

class ParameterDisplay {
public:
    // Scans host values 0..1 and puts the parameter back where it was.
    ParameterDisplay(VstPlugin& plugin, VstInt32 index);

    const std::vector<DisplayStretch>& stretches() const { return shown; }
    // True when every text shown is a word: a choice, typed by word or number.
    bool isChoice() const { return !hasNumbers; }
    std::vector<std::string> words() const;
    // The smallest and largest numbers shown (-inf included), when any is,
    // within what the sound reaches where that is known (sound_range.h).
    double lowest() const { return low; }
    double highest() const { return high; }
    std::string label() const { return unit; }
    // "40 Hz to 20000 Hz", "\"Off\" or \"On\"": what a value may be.
    std::string range() const;
    // The host value that stands for stretch k: k/(n-1) when that falls inside
    // it (the usual spacing of switches and selectors), else its middle.
    float representative(size_t k) const;

    // The host value whose display shows `target`, between the two scanned
    // values that enclose it; false when no two do.
    bool findShown(double target, float& value) const;

private:
    std::string textAt(float value) const;
    VstPlugin& plugin;
    VstInt32 index;
    std::string unit;
    std::vector<float> values;  // the scanned host values and what they show
    std::vector<std::string> texts;
    std::vector<DisplayStretch> shown;
    bool hasNumbers = false;
    double low = 0.0, high = 0.0;
};

// The display and the label together, as a host shows them: "550 Hz".
std::string shownWithUnit(VstPlugin& plugin, VstInt32 index);
