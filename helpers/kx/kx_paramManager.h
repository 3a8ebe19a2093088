// kx_paramManager: a table-driven parameter store for an effect.
//
// Each parameter is registered once with names, a unit text, a range, a
// default and a type. The manager then holds two views of it, the host value
// (0..1, what the host automates) and the natural value (in the parameter's
// own unit), always written together, and computes a third on request, the
// DSP value the signal path consumes. It also formats value text and parses
// typed text.
//
// Curve types (frequency, decibel, rate) own a 1024-point lookup table filled
// at registration, so host-to-natural conversion costs one interpolation and
// natural-to-host one closed-form expression.
//
// Threads: registration happens while the owner is constructed. Afterwards
// only values change, with relaxed atomic stores, and no operation ever
// creates an entry: reads of an unregistered index answer zero values (0,
// empty text, type 0, false) and writes to one are ignored. Conversions read
// the lookup tables without writing to them.
//
// Robustness: a NaN host value counts as 0, and a NaN natural value as the
// natural value of host value 0; every float-to-int position is saturated and
// limited to its table, so no host input reaches undefined behaviour.
//
// Subclasses override single operations; the manager calls its own operations
// through the virtual ones, so an override changes every path that uses it.
// The virtual operations are declared in their fixed slot order.
#pragma once

#include "mvrtables.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

using kx_paramIndex = std::int32_t;

enum kx_paramTypes : std::int32_t {
    kParamTypeLinear = 0,
    kParamTypeOnOff = 1,
    kParamTypePercent = 2,
    kParamTypeLinearAdaptive = 3,
    kParamTypeFrequency = 4,
    kParamTypeDecibel = 5,
    kParamTypeStepped = 6,
    kParamTypeMetrical = 7,
    kParamTypeTime = 8,
    kParamTypeRate = 9,
    kParamTypeTimeNormalized = 10,
    kParamTypeRateNormalized = 11,
};

// Everything the manager keeps about one registered parameter.
struct kx_paramRecord {
    kx_paramRecord() = default;
    kx_paramRecord(const kx_paramRecord&) = delete;
    kx_paramRecord& operator=(const kx_paramRecord&) = delete;
    ~kx_paramRecord();

    void replaceTable(int kind);
    void releaseTable();

    std::atomic<float> hostValue{0.0f};
    std::atomic<float> naturalValue{0.0f};
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
    std::string longName;
    std::string shortName;
    std::string units;
    kx_paramTypes type = kParamTypeLinear;
    _table_struct table{0, nullptr, 0.0f, 0.0f};
    std::atomic<std::int32_t> auxValue{0};
    std::atomic<bool> randomizable{false};
};

class kx_paramManager {
public:
    kx_paramManager() = default;
    kx_paramManager(const kx_paramManager&) = delete;
    kx_paramManager& operator=(const kx_paramManager&) = delete;

    virtual ~kx_paramManager();

    // Registers (or re-registers) one parameter and sets it to its default.
    virtual void newParameter(kx_paramIndex index, const char* longName, const char* shortName, const char* units,
                              float minimum, float maximum, float defaultValue, kx_paramTypes type);
    virtual float getVSTvalue(kx_paramIndex index) const;
    virtual void setVSTvalue(kx_paramIndex index, float value);
    virtual float getNaturalValue(kx_paramIndex index) const;
    virtual void setNaturalValue(kx_paramIndex index, float value);
    virtual void incrementNaturalValue(kx_paramIndex index);
    virtual void decrementNaturalValue(kx_paramIndex index);
    virtual void setAuxValue(kx_paramIndex index, std::int32_t value);
    virtual void setHostSynced(kx_paramIndex index, bool synced);
    virtual void setRandomizeable(kx_paramIndex index, bool randomizable);
    virtual bool canRandomize(kx_paramIndex index) const;
    virtual void randomize(kx_paramIndex index);
    virtual float getDSPValue(kx_paramIndex index) const;
    virtual float getDefaultValue(kx_paramIndex index) const;
    virtual float getMinimumValue(kx_paramIndex index) const;
    virtual float getMaximumValue(kx_paramIndex index) const;
    virtual std::int32_t getAuxValue(kx_paramIndex index) const;
    virtual bool getHostSynced(kx_paramIndex index) const;
    virtual kx_paramTypes getType(kx_paramIndex index) const;

    // Text operations. Buffer sizes differ by operation:
    //   getName, getUnitsName            length + 1 (terminator at length)
    //   getValueString and its two forms length      (terminator at length - 1)
    //   getVSTvalueString                9
    //   getTextEditString                length + 1
    //   floatToTimeStr                   the shorter of length and the text, + 1
    // A negative length writes nothing.

    // The long name when length > 8, else the short name.
    virtual void getName(kx_paramIndex index, char* text, int length) const;
    virtual std::string getName(kx_paramIndex index) const;
    virtual void getUnitsName(kx_paramIndex index, char* text, int length) const;
    virtual void getValueString(kx_paramIndex index, char* text, int length) const;
    virtual void getValueStringFromNaturalValue(kx_paramIndex index, char* text, float natural, int length) const;
    // Formats with a length of 8, cut further when length is smaller.
    virtual void getValueStringFromVSTvalue(kx_paramIndex index, char* text, float value, int length) const;
    virtual void getVSTvalueString(kx_paramIndex index, char* text) const;
    // getValueString without blanks, the form an edit field shows.
    virtual void getTextEditString(kx_paramIndex index, char* text, int length) const;

    virtual float VSTvalueFromNaturalValue(kx_paramIndex index, float natural) const;
    virtual float naturalValueFromVSTvalue(kx_paramIndex index, float value) const;
    virtual float dspValueFromNaturalValue(kx_paramIndex index, float natural) const;
    // Parses typed text; natural is limited to the range whether or not it parsed.
    virtual bool naturalValueFromString(kx_paramIndex index, const char* text, float& natural) const;
    virtual int getParameterCount() const;
    virtual void floatToTimeStr(char* text, float milliseconds, int length) const;
    // Recognises a typed note value ("1/8T", "1/4." ...) and gives its position.
    virtual bool matchMetricalStr(const char* text, int& position) const;

    // There is no list object for the note-value names.
    void* getMetricalNames() const { return nullptr; }

    // The metrical table: 15 note values; entry 15 repeats entry 14 so that a
    // host value of exactly 1 still names a valid position.
    static constexpr int gNumberOfBeatMults = 15;
    static const float gBeatMults[gNumberOfBeatMults + 1];         // length in beats
    static const char* const beatTimeStr[gNumberOfBeatMults + 1];  // 5-character display names

private:
    void stepNaturalValue(kx_paramIndex index, float direction);
    const kx_paramRecord& recordOrZero(kx_paramIndex index) const;
    kx_paramRecord* find(kx_paramIndex index);

    std::map<kx_paramIndex, kx_paramRecord> records;
};
