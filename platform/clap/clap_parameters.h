// The effect's parameters as CLAP hosts see them: ids equal to the core's
// indices (stable forever, sessions store them), every one automatable, the
// switches and choices stepped with their steps as values (0..7 for an
// engine), the rest in the natural unit where that unit gives every host
// value back to the bit (the 0..1 knobs) and else as the host value 0..1
// itself (the frequencies and levels, whose single-precision inverse misses
// by an ulp): a session's stored values then sound exactly as they did.
// Texts always speak the natural unit ("550 Hz", "-6.0 dB", "Warp").
//
// The table is made once on the main thread, since the core's parameterInfo
// is a main-thread call; the conversions read only the table and the core's
// lock-free natural conversions, so the audio thread may use them.
#pragma once

#include <cstdint>
#include <vector>

#include "clap_extensions.h"
#include "core_effect.h"

class clapParameters {
public:
    void build(const coreEffect& effect);

    uint32_t count() const { return static_cast<uint32_t>(rows.size()); }
    bool info(uint32_t index, clap_param_info& info) const;
    // The CLAP value of a host value, and the host value of a CLAP value
    // (limited to the parameter's range; false for an unknown id or NaN).
    double clapValue(clap_id id, float hostValue) const;
    bool hostValue(clap_id id, double clapValue, float& hostValue) const;

private:
    struct Row {
        coreParameterInfo facts;
        enum class Units { Steps, Natural, Host };
        Units units = Units::Host;
        double minimum = 0.0;
        double maximum = 1.0;
        double defaultValue = 0.0;
    };
    const coreEffect* effect = nullptr;
    std::vector<Row> rows;
};
