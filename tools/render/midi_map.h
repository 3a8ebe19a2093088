// Tressmor's MIDI map file as the render sees it. The plug-in reads its
// controller bindings from "Brackwater/Tressmor MIDI Assignments.txt" in the
// per-user config folder ($XDG_CONFIG_HOME, else ~/.config) when an instance
// is made; one line per binding, "PARAMETER CONTROLLER" ("21 74": Filter
// Frequency on controller 74). --midi-map FILE points the plug-in at a private
// config folder holding a copy of FILE, so the per-user file is neither read
// nor touched.
#pragma once

#include <string>

// Where the plug-in looks for its map file with the environment as it is.
std::string perUserMidiMapPath();

// For a signal handler: removes the private folder of a PrivateMidiMap still
// installed, with async-signal-safe calls only.
void removePrivateMidiMapNow();

class PrivateMidiMap {
public:
    PrivateMidiMap() = default;
    // Copies `file` into a private config folder and points XDG_CONFIG_HOME at it.
    bool install(const std::string& file, std::string& error);
    // Removes the folder (and whatever the plug-in wrote there) and restores XDG_CONFIG_HOME.
    ~PrivateMidiMap();
    PrivateMidiMap(const PrivateMidiMap&) = delete;
    PrivateMidiMap& operator=(const PrivateMidiMap&) = delete;

private:
    std::string folder;
    std::string previous;
    bool hadPrevious = false;
};
