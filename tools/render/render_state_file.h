// Render state files: plain text, one PARAM=VALUE a line in the forms --set takes,
// blank lines and # comments ignored, applied in order. The tool also writes
// the plug-in's whole state in that form, so that a user can save a state,
// edit or diff it, and apply it again.
#pragma once

#include <string>
#include <vector>

#include "plugin_rack.h"

struct RenderStateLine {
    int number = 0;          // from 1, for messages
    std::string assignment;  // PARAM=VALUE, blanks around it trimmed
};

// False, with "FILE:LINE: ..." or "cannot read FILE", when the file cannot be
// read or a line is not of the form PARAM=VALUE.
bool readRenderStateFile(const std::string& path, std::vector<RenderStateLine>& lines, std::string& error);
// The lines of a settings text; `source` names it in messages.
bool parseRenderStateText(const std::string& text, const std::string& source, std::vector<RenderStateLine>& lines,
                          std::string& error);

// Applies every line in order; stops at the first that fails, naming its line.
bool applyRenderStateFile(PluginRack& rack, const std::string& path, std::string& error);

// Every parameter as a settings line, each in its typed form when that form
// gives back the exact value, else as @ and the host value with the typed form
// in a comment.
std::string renderStateText(PluginRack& rack);
