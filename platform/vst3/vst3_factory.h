// The module's one factory: the vendor, the one class (the effect, an audio
// module of the Fx|Distortion kind) and instances of it. It lives as long as
// the module; its reference count is kept only so a host's addRef and release
// pair up.
#pragma once

#include <atomic>

#include "vst3_ifactory.h"

namespace vst3 {

class Factory final : public IPluginFactory3 {
public:
    // The module's factory, with one more reference for the caller.
    static Factory* shared();

    tresult queryInterface(const TUID iid, void** object) override;
    uint32 addRef() override;
    uint32 release() override;

    tresult getFactoryInfo(PFactoryInfo* info) override;
    int32 countClasses() override;
    tresult getClassInfo(int32 index, PClassInfo* info) override;
    tresult createInstance(FIDString cid, FIDString iid, void** object) override;
    tresult getClassInfo2(int32 index, PClassInfo2* info) override;
    tresult getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    tresult setHostContext(FUnknown* context) override;

    static constexpr const char* kSubCategories = "Fx|Distortion";
    static constexpr const char* kInterfaceVersion = "VST 3.7.0";

private:
    Factory() = default;
    std::atomic<uint32> references{0};
};

}  // namespace vst3
