// The plug-in's embedded artwork: every bitmap of the editor and its bitmap
// font, drawn at build time by tressmor-artgen (generator/) and compiled in.
//
// tressmorRegisterResources() makes them visible to the resource lookups of
// os_resources; it is safe to call from any thread and any number of times
// (the editor calls it whenever it is made).
#pragma once

#include "os_resources.h"
#include "tressmor_resource_names.h"

extern const OsResourceTable kTressmorArtwork;

void tressmorRegisterResources();
