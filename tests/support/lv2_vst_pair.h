// The two editions side by side for the comparison tests: the LV2 bundle
// loaded through lilv and the VST 2.4 plug-in loaded through tools/host, both
// started at the same rate and fed the same audio. Port values reach the VST
// through the same conversion the LV2 adapter uses (lv2_port_values.h over the
// effect's facts), so any difference in the output is a difference between
// the editions.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core_identity.h"
#include "hosttests_audio.h"
#include "lv2_host.h"
#include "lv2_port_values.h"
#include "lv2_ports.h"
#include "vsthost.h"
#include "zelFacts.h"
#include "zelPresets.h"

namespace lv2tests {

constexpr double kRate = 44100.0;
constexpr int kFirstControlPort = kLv2FirstParameter;

// The adapter's own port -> host conversion, over facts of the effect's own.
class PortConversion {
public:
    float host(int parameter, float port) const
    {
        coreParameterInfo info;
        facts.parameterInfo(parameter, info);
        return lv2HostFromPort(facts, lv2ParameterPortOf(info), lv2PortValue{port}).value;
    }
    const TressmorFacts& effectFacts() const { return facts; }

private:
    TressmorFacts facts;
};

inline std::string presetUri(int program)
{
    return coreEffectIdentity().lv2PresetUriPrefix + std::to_string(program);
}

// A float as text that reads back to the same float.
inline std::string turtleNumberText(float value)
{
    char text[32] = {};
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

inline size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t count = a.size() == b.size() ? 0 : SIZE_MAX;
    for (size_t i = 0; count != SIZE_MAX && i < a.size(); ++i)
        count += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    return count;
}

// The LV2 instance starts at the ports' values of its first run; the VST
// plug-in gets there as a host that sets everything up before it plays:
// settings, then a stop and start (as tressmor-render does).
struct Editions {
    Editions() : world(TRESSMOR_LV2_PATH), lv2(world, kRate)
    {
        std::string error;
        HostBehaviour behaviour;
        behaviour.keepCallLog = false;
        vst = VstPlugin::load(TRESSMOR_PLUGIN_PATH, &error, behaviour);
        EXPECT_NE(vst, nullptr) << error;
        EXPECT_TRUE(lv2.valid());
        if (vst)
            vst->start(static_cast<float>(kRate), 4096);
        lv2.activate();
    }
    bool ready() const { return vst != nullptr && lv2.valid(); }
    // Before the first block: the VST plug-in's stop and start that the
    // wrapper's first run makes on the LV2 side.
    void settleVstOnce()
    {
        if (!vstSettled)
            hosttests::snap(*vst);
        vstSettled = true;
    }

    // Sets a control port on the LV2 side and the converted host value on the VST side.
    void set(const std::string& symbol, float port)
    {
        lv2.set(symbol, port);
        vst->setParameter(world.portIndex(symbol) - kFirstControlPort,
                          conversion.host(world.portIndex(symbol) - kFirstControlPort, port));
    }
    // Every control input at its lv2:default, on both sides.
    void setDefaults()
    {
        const std::vector<float> defaults = world.defaults();
        for (int parameter = 0; parameter < kZelParameterCount; ++parameter)
            set(kParameterFacts[parameter].symbol, defaults[kFirstControlPort + parameter]);
    }

    Lv2World world;
    Lv2Instance lv2;
    std::unique_ptr<VstPlugin> vst;
    PortConversion conversion;
    bool vstSettled = false;
};

// A stereo test signal with content in all three bands.
inline hosttests::Stereo testSignal(int frames)
{
    hosttests::Stereo in{hosttests::noise(0.3f, frames, 12345u), hosttests::sine(220.0, 0.5f, frames)};
    const std::vector<float> high = hosttests::sine(6100.0, 0.2f, frames);
    for (int i = 0; i < frames; ++i)
        in.right[i] += high[i] + 0.5f * in.left[i];
    return in;
}

}  // namespace lv2tests
