// The VST3 and VST 2.4 editions side by side for the comparison tests: the
// bundle through tests' own VST3 host, the VST plug-in through tools/host,
// started at the same rate, fed the same audio and given the same parameter
// values at the same samples. The VST side is cut into runs at each change,
// as a host that splits its blocks there; any difference in the output is a
// difference between the editions.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "hosttests_audio.h"
#include "vst3_host.h"
#include "vst3_parameter_ids.h"
#include "vsthost.h"

namespace vst3tests {

constexpr double kRate = 44100.0;
constexpr int kBlock = 512;

inline size_t differingSamples(const std::vector<float>& a, const std::vector<float>& b)
{
    size_t count = a.size() == b.size() ? 0 : SIZE_MAX;
    for (size_t i = 0; count != SIZE_MAX && i < a.size(); ++i)
        count += std::memcmp(&a[i], &b[i], sizeof(float)) != 0;
    return count;
}

// A stereo test signal with content in all three bands.
inline hosttests::Stereo testSignal(int frames)
{
    hosttests::Stereo in{hosttests::noise(0.3f, frames, 12345u), hosttests::sine(220.0, 0.5f, frames)};
    const std::vector<float> high = hosttests::sine(6100.0, 0.2f, frames);
    for (int i = 0; i < frames; ++i)
        in.right[i] += high[i] + 0.5f * in.left[i];
    return in;
}

// Something that happens at a sample of the render: a parameter value, or a
// MIDI control change (the VST3 side through the mapping's parameter).
struct Event {
    int frame;
    int parameter;  // -1 for a control change
    float value;
    unsigned char controller = 0;
    unsigned char controllerValue = 0;
};

struct Editions {
    Editions() : module(TRESSMOR_VST3_BUNDLE)
    {
        std::string error;
        HostBehaviour behaviour;
        behaviour.keepCallLog = false;
        vst = VstPlugin::load(TRESSMOR_PLUGIN_PATH, &error, behaviour);
        EXPECT_NE(vst, nullptr) << error;
        EXPECT_TRUE(module.ok()) << module.error;
        vst3 = std::make_unique<vst3host::Instance>(module, kRate, kBlock);
        EXPECT_TRUE(vst3->ok());
        // The start of each: no stop before it, so both glide from where the effect was made.
        if (vst)
            vst->start(static_cast<float>(kRate), kBlock);
    }
    bool ready() const { return vst != nullptr && vst3->ok(); }

    // Both editions take a program, from the host's program menu, and settle there.
    void selectProgram(int program)
    {
        vst->setProgram(program);
        const int last = 63;
        vst3->controller->setParamNormalized(vst3::kProgramChangeParamId, static_cast<double>(program) / last);
        hosttests::snap(*vst);
        vst3->component->setActive(0);
        vst3->component->setActive(1);
    }

    // Renders in through both, kBlock frames a call, with the events at their
    // frames (in order of frame). out3 and out2 get the two outputs.
    void render(const hosttests::Stereo& in, const std::vector<Event>& events, hosttests::Stereo& out3,
                hosttests::Stereo& out2)
    {
        const size_t frames = in.left.size();
        out3 = {std::vector<float>(frames), std::vector<float>(frames)};
        out2 = out3;
        std::vector<float> l(in.left), r(in.right), l2(in.left), r2(in.right);
        size_t next = 0;
        for (size_t start = 0; start < frames; start += kBlock) {
            const int n = static_cast<int>(std::min<size_t>(kBlock, frames - start));
            size_t first = next;
            while (next < events.size() && static_cast<size_t>(events[next].frame) < start + n)
                ++next;
            // VST3: one call, the events as points in its queues.
            for (size_t e = first; e < next; ++e) {
                const Event& ev = events[e];
                const int32_t offset = static_cast<int32_t>(ev.frame - static_cast<int>(start));
                if (ev.parameter >= 0)
                    vst3->in.add(static_cast<vst3::ParamID>(ev.parameter), offset, ev.value);
                else
                    vst3->in.add(vst3::kFirstControllerParamId + ev.controller, offset, ev.controllerValue / 127.0);
            }
            float* in3[2] = {l.data() + start, r.data() + start};
            float* o3[2] = {out3.left.data() + start, out3.right.data() + start};
            vst3->process(in3, o3, n);
            for (size_t q = 0; q < vst3->out.used; ++q)
                for (const auto& point : vst3->out.queues[q].points)
                    reported.push_back({static_cast<int>(start) + point.offset,
                                        static_cast<int>(vst3->out.queues[q].id), static_cast<float>(point.value)});

            // VST 2.4: runs cut at every event's frame.
            int done = 0;
            for (size_t e = first; e <= next; ++e) {
                const int until = e < next ? events[e].frame - static_cast<int>(start) : n;
                if (until > done) {
                    float* in2[2] = {l2.data() + start + done, r2.data() + start + done};
                    float* o2[2] = {out2.left.data() + start + done, out2.right.data() + start + done};
                    vst->processReplacing(in2, o2, until - done);
                    done = until;
                }
                if (e == next)
                    break;
                const Event& ev = events[e];
                if (ev.parameter >= 0)
                    vst->setParameter(ev.parameter, ev.value);
                else
                    vst->sendMidi({{0xB0, ev.controller, ev.controllerValue, 0}});
            }
        }
    }

    vst3host::Module module;
    std::unique_ptr<vst3host::Instance> vst3;
    std::unique_ptr<VstPlugin> vst;
    // What the VST3 edition reported in its output changes: frame, id, value.
    struct Reported {
        int frame;
        int id;
        float value;
    };
    std::vector<Reported> reported;
};

}  // namespace vst3tests
