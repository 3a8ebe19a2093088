// Resources embedded in the plug-in module: pictures and data files looked up
// by name and type, and a small information dictionary (key to text) that
// stands in for a bundle's property list, so the whole plug-in is one file.
//
// Whoever embeds data describes it in a static OsResourceTable and adds it once
// with osAddResourceTable; the tables are never copied, so they must outlive
// every lookup (static storage). Lookups search the most recently added table
// first, so a later table can shadow an entry of an earlier one.
#pragma once

#include <cstddef>

struct OsResource {
    const char* name;            // base name without extension, e.g. "bmp10000"
    const char* type;            // extension without the dot, e.g. "png" or "tab"
    const unsigned char* bytes;  // the file's contents
    size_t size;                 // in bytes
};

struct OsInfoEntry {
    const char* key;    // e.g. "VudezizoInfo_20000"
    const char* value;  // the text stored under it
};

struct OsResourceTable {
    const OsResource* resources;
    int resourceCount;
    const OsInfoEntry* info;
    int infoCount;
};

// The most tables that can be present at once; adding is cheap and allocates nothing.
constexpr int kOsMaxResourceTables = 16;

// Adds a table; adding one that is present already changes nothing. False when
// the table is null or there is no room left.
bool osAddResourceTable(const OsResourceTable* table);
// Takes a table out again (tests that bring their own pictures use it).
void osRemoveResourceTable(const OsResourceTable* table);

// The resource of that name and type, or null.
const OsResource* osFindResource(const char* name, const char* type);
// The dictionary's text under key, or null when no table has the key.
const char* osFindInfoValue(const char* key);
