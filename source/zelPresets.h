// The effect's programs: the record that holds one program (a name and the
// host values of all 26 parameters) and the factory bank that every new
// instance starts from.
//
// The factory bank is a single table of complete records, so a program's name
// can never drift away from its values. Its rows store host values (0..1) in
// parameter index order; the switches and the mode hold exactly 0 or 1 and the
// engine selectors hold k/7 written to six decimals, which the parameter set
// rounds back to engine k.
#pragma once

#include <atomic>
#include <cstddef>

#include "zelParameterManager.h"

constexpr int kNumPrograms = 64;

// Room for the longest factory name (25 characters) and for anything a host
// may hand in, with the terminator always kept.
constexpr std::size_t kProgramNameSize = 32;

struct TressmorProgram {
    char name[kProgramNameSize] = "init";
    float values[kZelParameterCount] = {};

    // A live program's values are written by setParameter on the user-interface
    // thread and on the audio thread (MIDI) alike: relaxed atomic accesses, as
    // the parameter set's own values are, with no lock. The factory table stays
    // a plain aggregate; only records that threads share go through these.
    float value(int index) const
    {
        return std::atomic_ref<float>(const_cast<float&>(values[index])).load(std::memory_order_relaxed);
    }
    void setValue(int index, float value)
    {
        std::atomic_ref<float>(values[index]).store(value, std::memory_order_relaxed);
    }

    // Copies text into name; a longer text is cut so that the terminator
    // always fits. A null text leaves the name empty.
    void setName(const char* text);
};

// The factory bank, in program order 0..63.
extern const TressmorProgram kPresetData[kNumPrograms];

// Copies every factory record (name and values) into programs.
void fillFactoryPrograms(TressmorProgram (&programs)[kNumPrograms]);
