// The LV2 edition's ports, in index order: the one layout that the DSP
// binary, the UI binary and the bundle's generator read. Hosts store sessions
// by port index and symbol, and a control port's value in the port's unit, so
// none of the three ever changes for a port; new ports are appended.
//
//   0..3    audio: in_l, in_r, out_l, out_r
//   4..29   the effect's parameters 0..25, in their order (the crossovers,
//           4 and 5, in host values; see lv2PortUnit)
//   30      midi_in, an atom sequence of MIDI events
//   31..33  the meters, hi, mid, lo (outputs)
//   34      oversampling, parameter 26
//   35      latency (output), in frames
#pragma once

#include <cstdint>

enum lv2PortIndex : uint32_t {
    kLv2InL = 0,
    kLv2InR = 1,
    kLv2OutL = 2,
    kLv2OutR = 3,
    kLv2FirstParameter = 4,
    kLv2MidiIn = 30,
    kLv2HiMeter = 31,
    kLv2MidMeter = 32,
    kLv2LoMeter = 33,
    kLv2Oversampling = 34,
    kLv2Latency = 35,
    kLv2PortCount = 36,
    kLv2NoPort = 0xFFFFFFFFu,
};

enum class lv2PortRole { None, AudioInput, AudioOutput, Parameter, MidiInput, Meter, Latency };

// What a parameter's port value is.
enum class lv2PortUnit {
    // The parameter's natural value: Hz, dB, a choice's number, 0..1 for knobs.
    Natural,
    // Its host value, 0..1. The crossovers' ports speak in these: the parameter
    // set's frequency inverse divides by the range's low end in single
    // precision before the logarithm, which skips host values between 0.25
    // and 0.5 (0.4 and 0.45 among them, in most factory programs), so no Hz
    // value would give those programs back to the bit.
    HostValue,
};

// Consecutive ports of one role: port firstPort + k is item firstItem + k
// (a channel, a parameter or a meter).
struct lv2PortRun {
    lv2PortRole role = lv2PortRole::None;
    uint32_t firstPort = 0;
    uint32_t count = 0;
    int firstItem = 0;
    lv2PortUnit unit = lv2PortUnit::Natural;
};

inline constexpr lv2PortRun kLv2PortRuns[] = {
    {.role = lv2PortRole::AudioInput, .firstPort = kLv2InL, .count = 2},
    {.role = lv2PortRole::AudioOutput, .firstPort = kLv2OutL, .count = 2},
    {.role = lv2PortRole::Parameter,
     .firstPort = kLv2FirstParameter,
     .count = 2,
     .firstItem = 0,
     .unit = lv2PortUnit::HostValue},
    {.role = lv2PortRole::Parameter, .firstPort = kLv2FirstParameter + 2, .count = 24, .firstItem = 2},
    {.role = lv2PortRole::MidiInput, .firstPort = kLv2MidiIn, .count = 1},
    {.role = lv2PortRole::Meter, .firstPort = kLv2HiMeter, .count = 3},
    {.role = lv2PortRole::Parameter, .firstPort = kLv2Oversampling, .count = 1, .firstItem = 26},
    {.role = lv2PortRole::Latency, .firstPort = kLv2Latency, .count = 1},
};

// The symbols and names of the ports that are no parameter's (a parameter's
// port has its parameter's symbol and name).
struct lv2NamedPort {
    uint32_t port = kLv2NoPort;
    const char* symbol = "";
    const char* name = "";
};

inline constexpr lv2NamedPort kLv2NamedPorts[] = {
    {.port = kLv2InL, .symbol = "in_l", .name = "Left In"},
    {.port = kLv2InR, .symbol = "in_r", .name = "Right In"},
    {.port = kLv2OutL, .symbol = "out_l", .name = "Left Out"},
    {.port = kLv2OutR, .symbol = "out_r", .name = "Right Out"},
    {.port = kLv2MidiIn, .symbol = "midi_in", .name = "MIDI In"},
    {.port = kLv2HiMeter, .symbol = "hi_meter", .name = "Hi Meter"},
    {.port = kLv2MidMeter, .symbol = "mid_meter", .name = "Mid Meter"},
    {.port = kLv2LoMeter, .symbol = "lo_meter", .name = "Lo Meter"},
    {.port = kLv2Latency, .symbol = "latency", .name = "Latency"},
};

inline constexpr int kLv2MeterCount = 3;
// The meter ports' declared range, which every level they report keeps to:
// the band levels after the band gains, which the factory programs take to
// about 12.3 and the parameters' extremes to about 24.7.
inline constexpr float kLv2MeterMaximum = 25.0f;

// Where a port sits: its role, its item and, for a parameter, its unit.
struct lv2PortPlace {
    lv2PortRole role = lv2PortRole::None;
    int item = -1;
    lv2PortUnit unit = lv2PortUnit::Natural;
};

constexpr lv2PortPlace lv2PortAt(uint32_t port)
{
    for (const lv2PortRun& run : kLv2PortRuns) {
        if (port >= run.firstPort && port - run.firstPort < run.count)
            return {.role = run.role, .item = run.firstItem + static_cast<int>(port - run.firstPort), .unit = run.unit};
    }
    return {};
}

// The port of an item of a role, or kLv2NoPort.
constexpr uint32_t lv2PortOf(lv2PortRole role, int item)
{
    for (const lv2PortRun& run : kLv2PortRuns) {
        if (run.role == role && item >= run.firstItem && item - run.firstItem < static_cast<int>(run.count))
            return run.firstPort + static_cast<uint32_t>(item - run.firstItem);
    }
    return kLv2NoPort;
}

constexpr uint32_t lv2PortOfParameter(int parameter)
{
    return lv2PortOf(lv2PortRole::Parameter, parameter);
}

// How many items of a role the ports hold.
constexpr int lv2ItemCount(lv2PortRole role)
{
    int count = 0;
    for (const lv2PortRun& run : kLv2PortRuns)
        count += run.role == role ? static_cast<int>(run.count) : 0;
    return count;
}

inline constexpr int kLv2ParameterCount = lv2ItemCount(lv2PortRole::Parameter);

constexpr const lv2NamedPort* lv2NamedPortAt(uint32_t port)
{
    for (const lv2NamedPort& named : kLv2NamedPorts) {
        if (named.port == port)
            return &named;
    }
    return nullptr;
}

namespace lv2_port_checks {
// The runs cover 0..kLv2PortCount-1 once each, in order; every port that is
// no parameter's has a symbol.
constexpr bool runsCoverEveryPortInOrder()
{
    uint32_t next = 0;
    for (const lv2PortRun& run : kLv2PortRuns) {
        if (run.firstPort != next || run.count == 0)
            return false;
        next += run.count;
    }
    return next == kLv2PortCount;
}
constexpr bool isNamed(uint32_t port)
{
    for (const lv2NamedPort& named : kLv2NamedPorts) {
        if (named.port == port)
            return true;
    }
    return false;
}
constexpr bool everyOtherPortIsNamed()
{
    for (uint32_t port = 0; port < kLv2PortCount; ++port) {
        if ((lv2PortAt(port).role == lv2PortRole::Parameter) == isNamed(port))
            return false;
    }
    return true;
}
// Each parameter has one port.
constexpr bool parametersHaveOnePortEach()
{
    for (int parameter = 0; parameter < kLv2ParameterCount; ++parameter) {
        const uint32_t port = lv2PortOfParameter(parameter);
        if (port == kLv2NoPort || lv2PortAt(port).item != parameter)
            return false;
    }
    return true;
}
}  // namespace lv2_port_checks
static_assert(lv2_port_checks::runsCoverEveryPortInOrder(), "the port runs follow each other from port 0");
static_assert(lv2_port_checks::everyOtherPortIsNamed(), "every port that is no parameter's has a symbol");
static_assert(lv2_port_checks::parametersHaveOnePortEach(), "every parameter has one port");
static_assert(lv2PortAt(kLv2HiMeter).item == 0 && lv2PortAt(kLv2LoMeter).item == 2, "meters in the order hi, mid, lo");
