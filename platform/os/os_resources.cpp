/*
 * Keeps a fixed array of table pointers and answers lookups by scanning them linearly. The filled
 * slots stay contiguous from index 0, which adding, removing and both lookups rely on. Results
 * point straight into a table's own data, so they stay valid only as long as that data does.
 */
#include "os_resources.h"

#include <cstring>

namespace {

// Registered on the user-interface thread before any editor exists; nothing
// here is touched by the audio thread.
const OsResourceTable* gResourceTables[kOsMaxResourceTables] = {};
int gResourceTableCount = 0;

// A null never matches, not even another null, so an entry with a missing name is passed over.
bool sameText(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}

const OsResource* findInTable(const OsResourceTable& table, const char* name, const char* type)
{
    for (int i = 0; i < table.resourceCount; ++i) {
        const OsResource& resource = table.resources[i];
        if (sameText(resource.name, name) && sameText(resource.type, type))
            return &resource;
    }
    return nullptr;
}

const char* findInfoInTable(const OsResourceTable& table, const char* key)
{
    for (int i = 0; i < table.infoCount; ++i) {
        if (sameText(table.info[i].key, key))
            return table.info[i].value;
    }
    return nullptr;
}

}  // namespace

bool osAddResourceTable(const OsResourceTable* table)
{
    if (table == nullptr)
        return false;
    // This runs before the room check, so adding a present table again succeeds even with all 16
    // slots taken, and the table keeps its place in the search order.
    for (int i = 0; i < gResourceTableCount; ++i) {
        if (gResourceTables[i] == table)
            return true;
    }
    if (gResourceTableCount >= kOsMaxResourceTables)
        return false;
    gResourceTables[gResourceTableCount++] = table;
    return true;
}

void osRemoveResourceTable(const OsResourceTable* table)
{
    for (int i = 0; i < gResourceTableCount; ++i) {
        if (gResourceTables[i] != table)
            continue;
        // Shifting keeps the order of precedence: taking A out of A, B, C leaves B, C, and C is
        // still searched first.
        for (int j = i + 1; j < gResourceTableCount; ++j)
            gResourceTables[j - 1] = gResourceTables[j];
        gResourceTables[--gResourceTableCount] = nullptr;
        return;
    }
}

const OsResource* osFindResource(const char* name, const char* type)
{
    for (int i = gResourceTableCount - 1; i >= 0; --i) {
        if (const OsResource* found = findInTable(*gResourceTables[i], name, type))
            return found;
    }
    return nullptr;
}

const char* osFindInfoValue(const char* key)
{
    for (int i = gResourceTableCount - 1; i >= 0; --i) {
        // A key stored with a null value counts as not found, so the search goes on to older
        // tables.
        if (const char* value = findInfoInTable(*gResourceTables[i], key))
            return value;
    }
    return nullptr;
}
