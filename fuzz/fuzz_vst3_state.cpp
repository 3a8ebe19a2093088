// State bytes a VST3 host hands the edition (IComponent::setState and the
// controller's setState and setComponentState), straight from the input, in
// one piece or read back in odd-sized pieces by a stream that hands out a
// few bytes at a time. One instance takes input after input, as a host that
// loads preset after preset.
//
// Beyond the sanitizers' own findings, the run stops on a broken promise: a
// refused record that changed the instance's state, an accepted one whose
// saved state is not accepted again unchanged, a parameter that reads back
// outside 0..1 or as NaN.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "vst3_factory.h"
#include "vst3_icontroller.h"

namespace {

using namespace vst3;

[[noreturn]] void broken(const char* what)
{
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}

// A read-only stream over bytes, giving at most `piece` bytes a read.
class Stream final : public IBStream {
public:
    Stream(const uint8_t* data, size_t size, size_t piece) : data(data), size(size), piece(piece) {}
    tresult queryInterface(const TUID, void** object) override
    {
        *object = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return 1; }
    uint32 release() override { return 1; }
    tresult read(void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const size_t n = numBytes > 0 ? std::min({static_cast<size_t>(numBytes), size - at, piece}) : 0;
        if (n > 0)
            std::memcpy(buffer, data + at, n);
        at += n;
        if (numBytesRead != nullptr)
            *numBytesRead = static_cast<int32>(n);
        return kResultOk;
    }
    tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        if (numBytes < 0)
            return kInvalidArgument;
        written.insert(written.end(), static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult seek(int64, int32, int64*) override { return kNotImplemented; }
    tresult tell(int64* position) override
    {
        *position = static_cast<int64>(at);
        return kResultOk;
    }

    std::vector<uint8_t> written;

private:
    const uint8_t* data;
    size_t size;
    size_t piece;
    size_t at = 0;
};

std::filesystem::path gSettingsFolder;
IComponent* gComponent = nullptr;
IEditController* gController = nullptr;

void removeSettingsFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(gSettingsFolder, ignored);
}

std::vector<uint8_t> savedState()
{
    Stream out(nullptr, 0, 0);
    if (gComponent->getState(&out) != kResultOk)
        broken("getState failed");
    return out.written;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A private settings folder: the effect reads its map file at start.
    gSettingsFolder = std::filesystem::temp_directory_path() / ("tressmor-fuzz-vst3-" + std::to_string(getpid()));
    std::filesystem::create_directories(gSettingsFolder);
    setenv("XDG_CONFIG_HOME", gSettingsFolder.c_str(), 1);
    std::atexit(removeSettingsFolder);
    IPluginFactory* factory = Factory::shared();
    PClassInfo info{};
    void* object = nullptr;
    if (factory->getClassInfo(0, &info) != kResultOk ||
        factory->createInstance(info.cid, IComponent::iid.bytes, &object) != kResultOk)
        broken("no instance");
    gComponent = static_cast<IComponent*>(object);
    gComponent->initialize(nullptr);
    gController = queryAs<IEditController>(gComponent);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the entry and the stream's piece size.
    const uint8_t how = data[0];
    ++data;
    --size;
    const size_t piece = (how & 0x0F) == 0 ? size + 1 : (how & 0x0F);
    const std::vector<uint8_t> before = savedState();
    Stream in(data, size, piece);
    tresult result = kResultFalse;
    switch ((how >> 4) % 3) {
    case 0:
        result = gComponent->setState(&in);
        break;
    case 1:
        result = gController->setState(&in);
        break;
    default:
        result = gController->setComponentState(&in);
        break;
    }
    const std::vector<uint8_t> after = savedState();
    if (result != kResultOk && after != before)
        broken("a refused record changed the state");
    if (result == kResultOk) {
        Stream again(after.data(), after.size(), after.size());
        if (gComponent->setState(&again) != kResultOk || savedState() != after)
            broken("a saved state does not load back unchanged");
    }
    for (ParamID id = 0; id < static_cast<ParamID>(gController->getParameterCount()); ++id) {
        const double value = gController->getParamNormalized(id);
        if (!(value >= 0.0 && value <= 1.0))
            broken("a parameter outside 0..1");
    }
    return 0;
}
