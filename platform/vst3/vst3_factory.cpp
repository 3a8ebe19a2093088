/*
 * Describes the module's single effect class to a host and creates instances of it. A host gets
 * the static factory from shared, reads the class through one of three info calls, and passes the
 * class id found there to createInstance. Those calls draw on the same coreEffectIdentity data, so
 * the id a host reads is the id createInstance compares with. Each info call clears the whole
 * struct before filling it, so fields it doesn't set read as zero.
 */
#include "vst3_factory.h"

#include <cstring>

#include "core_identity.h"
#include "vst3_plugin.h"
#include "vst3_strings.h"

namespace vst3 {

namespace {

void fillClassId(TUID cid)
{
    std::memcpy(cid, coreEffectIdentity().vst3ClassId, sizeof(TUID));
}

}  // namespace

Factory* Factory::shared()
{
    // Built on the first call, which C++ guarantees happens once even with several threads. The
    // count starts at 0, so the first caller sees 1.
    static Factory factory;
    factory.addRef();
    return &factory;
}

tresult Factory::queryInterface(const TUID iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    if (!FUnknown::iid.matches(iid) && !IPluginFactory::iid.matches(iid) && !IPluginFactory2::iid.matches(iid) &&
        !IPluginFactory3::iid.matches(iid))
        return kNoInterface;
    *object = static_cast<IPluginFactory3*>(this);
    addRef();
    return kResultOk;
}

uint32 Factory::addRef()
{
    return references.fetch_add(1) + 1;
}

// The factory is never freed: the count only tells whether the pairs match.
uint32 Factory::release()
{
    uint32 count = references.load();
    // A failed exchange reloads count, so the loop retries with the current value. An unmatched
    // release finds 0 and leaves it there; a plain subtraction would wrap to 4294967295.
    while (count > 0 && !references.compare_exchange_weak(count, count - 1)) {
    }
    // Here count is the value before the decrement: 2 returns 1, and 0 returns 0.
    return count > 0 ? count - 1 : 0;
}

tresult Factory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    const coreIdentity& identity = coreEffectIdentity();
    std::memset(info, 0, sizeof *info);
    copyText(info->vendor, sizeof info->vendor, identity.vendor);
    copyText(info->url, sizeof info->url, identity.url);
    copyText(info->email, sizeof info->email, identity.email);
    info->flags = PFactoryInfo::kUnicode;
    return kResultOk;
}

int32 Factory::countClasses()
{
    return 1;
}

tresult Factory::getClassInfo(int32 index, PClassInfo* info)
{
    if (index != 0 || info == nullptr)
        return kInvalidArgument;
    std::memset(info, 0, sizeof *info);
    fillClassId(info->cid);
    info->cardinality = kManyInstances;
    copyText(info->category, sizeof info->category, kVstAudioEffectClass);
    copyText(info->name, sizeof info->name, coreEffectIdentity().name);
    return kResultOk;
}

tresult Factory::getClassInfo2(int32 index, PClassInfo2* info)
{
    if (index != 0 || info == nullptr)
        return kInvalidArgument;
    const coreIdentity& identity = coreEffectIdentity();
    std::memset(info, 0, sizeof *info);
    fillClassId(info->cid);
    info->cardinality = kManyInstances;
    copyText(info->category, sizeof info->category, kVstAudioEffectClass);
    copyText(info->name, sizeof info->name, identity.name);
    info->classFlags = 0;
    copyText(info->subCategories, sizeof info->subCategories, kSubCategories);
    copyText(info->vendor, sizeof info->vendor, identity.vendor);
    copyText(info->version, sizeof info->version, identity.versionText);
    copyText(info->sdkVersion, sizeof info->sdkVersion, kInterfaceVersion);
    return kResultOk;
}

tresult Factory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    if (index != 0 || info == nullptr)
        return kInvalidArgument;
    const coreIdentity& identity = coreEffectIdentity();
    std::memset(info, 0, sizeof *info);
    fillClassId(info->cid);
    info->cardinality = kManyInstances;
    copyText(info->category, sizeof info->category, kVstAudioEffectClass);
    // The limit is 64 UTF-16 units, not bytes; sizeof on such a field would give 128, twice its
    // length.
    copyUtf8ToUtf16(info->name, 64, identity.name);
    info->classFlags = 0;
    copyText(info->subCategories, sizeof info->subCategories, kSubCategories);
    copyUtf8ToUtf16(info->vendor, 64, identity.vendor);
    copyUtf8ToUtf16(info->version, 64, identity.versionText);
    copyUtf8ToUtf16(info->sdkVersion, 64, kInterfaceVersion);
    return kResultOk;
}

tresult Factory::createInstance(FIDString cid, FIDString iid, void** object)
{
    if (object == nullptr)
        return kInvalidArgument;
    *object = nullptr;
    // The id is typed as a string but holds 16 raw bytes that may include zeros, so memcmp
    // compares them where strcmp could stop early.
    if (cid == nullptr || iid == nullptr || std::memcmp(cid, coreEffectIdentity().vst3ClassId, sizeof(TUID)) != 0)
        return kInvalidArgument;
    Plugin* plugin = Plugin::create();
    const tresult result = plugin->queryInterface(iid, object);
    // Drops the creation reference after the query has added the host's own. If the query failed,
    // this is the last reference and the new object goes away with it.
    plugin->release();
    return result;
}

tresult Factory::setHostContext(FUnknown*)
{
    return kResultOk;
}

}  // namespace vst3
