// The tool's own pieces driven inside the test: a plug-in rack of the built
// Tressmor, and a render of planar audio through it, at the file's rate or
// oversampled, collected in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "oversampler.h"
#include "plugin_rack.h"
#include "renderer.h"

using RackPlanar = std::vector<std::vector<float>>;

inline std::unique_ptr<PluginRack> openRack(int channels = 2, float rate = 44100.0f, int block = 512)
{
    std::string error;
    return PluginRack::open(TRESSMOR_PLUGIN_PATH, channels, rate, block, error);
}

class CollectingSink : public FrameSink {
public:
    explicit CollectingSink(int channelCount) : planar(channelCount) {}
    bool write(const float* interleaved, long long frames) override
    {
        for (long long i = 0; i < frames; ++i)
            for (size_t c = 0; c < planar.size(); ++c)
                planar[c].push_back(interleaved[i * static_cast<long long>(planar.size()) + static_cast<long long>(c)]);
        return true;
    }
    RackPlanar planar;
};

// The rack must have been opened at rate x factor with block x factor when oversampling.
inline RackPlanar renderThrough(PluginRack& rack, const RackPlanar& input, float rate, int block = 512, int factor = 1)
{
    int channels = static_cast<int>(input.size());
    MemorySource memory(input);
    CollectingSink collected(channels);
    RenderSetup setup;
    setup.channels = channels;
    setup.blockSize = block * factor;
    setup.sampleRate = rate * static_cast<float>(factor);
    RenderResult result;
    std::string error;
    RenderStages stages;
    rack.start();
    if (!stages.open(memory, collected, channels, rate, factor, error) ||
        !render(rack, stages.source(), stages.sink(), setup, result, error) || !stages.finish(result, error))
        return {};
    return collected.planar;
}
