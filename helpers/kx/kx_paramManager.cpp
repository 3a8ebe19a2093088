/*
 * Holds the plug-in's parameters, each both as a host value and as a natural value in the
 * parameter's own units, and converts between these two, the value the DSP uses and text. An index
 * must go through newParameter before the setters have any effect on it. setVSTvalue and
 * setNaturalValue each derive the other form and store both; the DSP value and the texts are
 * worked out from them on request. The type and the sync flag pick the conversion: a synced time
 * or rate stands for a position in the note-value tables, so switching the flag means converting
 * the natural value again.
 */
#include "kx_paramManager.h"

#include "mvrmain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

// Note lengths in quarter notes ("1/4" is 1.0), in the same order as beatTimeStr. The last entry
// repeats because a host value of 1.0 times 15 gives position 15, one past the 15 distinct values.
const float kx_paramManager::gBeatMults[kx_paramManager::gNumberOfBeatMults + 1] = {
    0.125f, 1.0f / 6.0f, 0.25f, 1.0f / 3.0f, 0.375f,      0.5f, 2.0f / 3.0f, 0.75f,
    1.0f,   4.0f / 3.0f, 1.5f,  2.0f,        8.0f / 3.0f, 3.0f, 4.0f,        4.0f,
};

// Padded to five characters for display; without the spaces, entries 0..14 equal the spellings in
// kTypedNoteValues, so a displayed note name can be typed back in.
const char* const kx_paramManager::beatTimeStr[kx_paramManager::gNumberOfBeatMults + 1] = {
    "1/32 ", "1/16T", "1/16 ", "1/8 T", "1/16.", "1/8  ", "1/4 T", "1/8. ",
    "1/4  ", "1/2 T", "1/4. ", "1/2  ", "1/1 T", "1/2. ", "1/1  ", "1/1  ",
};

namespace {

constexpr int kCurveTablePoints = 1024;
constexpr int kValueTextWork = 60;
// Counts characters read from the typed text, spaces included, not characters kept.
constexpr int kMetricalCompactChars = 6;
constexpr std::size_t kLongestNumberText = 64;

// Typed note values in position order 0..14.
constexpr const char* kTypedNoteValues[kx_paramManager::gNumberOfBeatMults] = {
    "1/32", "1/16T", "1/16", "1/8T", "1/16.", "1/8",  "1/4T", "1/8.",
    "1/4",  "1/2T",  "1/4.", "1/2",  "1/1T",  "1/2.", "1/1",
};

float load(const std::atomic<float>& value)
{
    // Relaxed order keeps each value whole but says nothing about other fields: a reader on
    // another thread may see a new host value beside the old natural value.
    return value.load(std::memory_order_relaxed);
}

void store(std::atomic<float>& target, float value)
{
    target.store(value, std::memory_order_relaxed);
}

bool isSyncableType(kx_paramTypes type)
{
    // Depends on the order of the enumerators: the time and rate types must stay together, with
    // kParamTypeTime first and kParamTypeRateNormalized last.
    return type >= kParamTypeTime && type <= kParamTypeRateNormalized;
}

bool isSynced(const kx_paramRecord& record)
{
    // The type is tested as well because setAuxValue can put a nonzero number into any parameter,
    // and only for time and rate types does it mean synced.
    return isSyncableType(record.type) && record.auxValue.load(std::memory_order_relaxed) != 0;
}

// Above 1 gives 1, below 0 gives 0, NaN gives 0.
float limitToUnit(float value)
{
    if (value > 1.0f) {
        return 1.0f;
    }
    if (value < 0.0f || std::isnan(value)) {
        return 0.0f;
    }
    return value;
}

// The maximum is tested first; NaN gives the minimum.
float limitToRange(const kx_paramRecord& record, float value)
{
    if (value > record.maximum) {
        return record.maximum;
    }
    if (value < record.minimum || std::isnan(value)) {
        return record.minimum;
    }
    return value;
}

// Truncation towards zero, saturated to the int range; NaN gives 0.
int truncateToInt(float value)
{
    constexpr float kIntLimit = 2147483648.0f;
    if (std::isnan(value)) {
        return 0;
    }
    // The limit 2^31 is exact as a float while the largest int is not, hence >= here. The lower
    // test is strict because -2^31 itself is a valid int.
    if (value >= kIntLimit) {
        return std::numeric_limits<int>::max();
    }
    if (value < -kIntLimit) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

// A truncated position in the metrical table, limited to 0..15.
int metricalPosition(float position)
{
    // The upper limit 15 is a valid index in gBeatMults and beatTimeStr, which have 16 entries,
    // but not in kTypedNoteValues, which has 15.
    return std::clamp(truncateToInt(position), 0, kx_paramManager::gNumberOfBeatMults);
}

float linearNatural(const kx_paramRecord& record, float value)
{
    // Not limited: a value outside 0..1 gives a result outside the parameter's range.
    return record.minimum + value * (record.maximum - record.minimum);
}

float linearHost(const kx_paramRecord& record, float natural)
{
    // With equal limits this gives NaN or an infinity, which limitToUnit in
    // VSTvalueFromNaturalValue turns into 0 or 1.
    return (natural - record.minimum) / (record.maximum - record.minimum);
}

// Reads the curve through a copy so that concurrent readers never write the
// shared table's last-output field.
float curveNatural(const kx_paramRecord& record, float value)
{
    _table_struct view = record.table;
    return table_lookup_clip(&view, value);
}

// Copies at most count characters (padding with terminators like strncpy)
// and writes a terminator at terminatorAt.
void copyText(char* out, const char* source, int count, int terminatorAt)
{
    // The caller's buffer needs the larger of count and terminatorAt + 1 bytes. With terminatorAt
    // equal to count that is count + 1 bytes; with count - 1 the terminator replaces the last
    // character and count bytes suffice.
    int i = 0;
    for (; i < count && source[i] != '\0'; ++i) {
        out[i] = source[i];
    }
    for (; i < count; ++i) {
        out[i] = '\0';
    }
    out[terminatorAt] = '\0';
}

// A value that rounds to zero is shown as 0, never as "-0": the sign of a
// value too small to show says nothing to the reader.
void formatNumber(char* work, const char* format, float natural)
{
    std::snprintf(work, kValueTextWork, format, static_cast<double>(natural));
    const char* digits = work;
    while (*digits == ' ') {
        ++digits;
    }
    // The text is tested rather than the number, since only the format decides what rounds to
    // zero: -0.3 with "%4.0f" prints "  -0" and is printed again as "   0", while with "%3.3f" it
    // stays "-0.300".
    if (*digits == '-' && std::strspn(digits + 1, "0.") == std::strlen(digits + 1)) {
        std::snprintf(work, kValueTextWork, format, 0.0);
    }
}

void formatAdaptive(char* work, float natural)
{
    // Fewer decimals as the number grows: 0.5 gives 0.500, 5 gives 5.00, 50 gives 50.0 and 500
    // gives 500. Negative numbers of any size take three decimals. The choice precedes rounding,
    // so 9.999 prints as 10.00.
    const char* format = "%4.0f";
    if (natural < 1.0f) {
        format = "%3.3f";
    } else if (natural < 10.0f) {
        format = "%4.2f";
    } else if (natural < 100.0f) {
        format = "%4.1f";
    }
    formatNumber(work, format, natural);
}

void formatWhole(char* work, float natural)
{
    formatNumber(work, "%4.0f", natural);
}

void formatNoteName(char* work, float position, int length)
{
    // length must not be negative, because printf treats a negative precision as none; the caller
    // has already returned for lengths of 0 or less.
    const int cut = std::min(length, kValueTextWork - 1);
    std::snprintf(work, kValueTextWork, "%.*s", cut, kx_paramManager::beatTimeStr[metricalPosition(position)]);
}

}  // namespace

// The record owns its curve table, so the table's memory goes with it.
kx_paramRecord::~kx_paramRecord()
{
    releaseTable();
}

void kx_paramRecord::replaceTable(int kind)
{
    // The old table goes first, as table_init sets up the same struct again. minimum and maximum
    // must already hold their new values, because the curve is filled from them.
    releaseTable();
    table_init(&table, kCurveTablePoints);
    table_fill(&table, kind, minimum, maximum);
}

void kx_paramRecord::releaseTable()
{
    if (table.data != nullptr) {
        table_free(&table);
    }
}

kx_paramManager::~kx_paramManager() = default;

const kx_paramRecord& kx_paramManager::recordOrZero(kx_paramIndex index) const
{
    // One shared constant record answers for every unregistered index, so getters need no null
    // test. Setters use find instead and do nothing when it returns null.
    static const kx_paramRecord kUnregistered;
    const auto found = records.find(index);
    return found == records.end() ? kUnregistered : found->second;
}

kx_paramRecord* kx_paramManager::find(kx_paramIndex index)
{
    const auto found = records.find(index);
    return found == records.end() ? nullptr : &found->second;
}

void kx_paramManager::newParameter(kx_paramIndex index, const char* longName, const char* shortName, const char* units,
                                   float minimum, float maximum, float defaultValue, kx_paramTypes type)
{
    // The record is built in place because its atomics can be neither copied nor moved.
    // Registering an index again reuses its record and overwrites the fields below.
    kx_paramRecord& record = records.try_emplace(index).first->second;
    record.longName = longName != nullptr ? longName : "";
    record.shortName = shortName != nullptr ? shortName : "";
    record.units = units != nullptr ? units : "";
    record.minimum = minimum;
    record.maximum = maximum;
    record.defaultValue = defaultValue;
    record.type = type;
    record.randomizable.store(true, std::memory_order_relaxed);
    // Needed when an index is registered again with a type that has no curve; otherwise the
    // earlier type's table would stay allocated.
    record.releaseTable();
    switch (type) {
    case kParamTypeFrequency:
        record.replaceTable(kTableExponential);
        break;
    case kParamTypeDecibel:
        record.replaceTable(kTableDecibel);
        break;
    case kParamTypeRate:
    case kParamTypeRateNormalized:
        record.replaceTable(kTableExponential);
        // Clears a sync flag left by an earlier registration. It must follow replaceTable, because
        // setHostSynced converts the host value again and, for kParamTypeRate, reads the curve to
        // do so.
        setHostSynced(index, false);
        break;
    case kParamTypeTime:
    case kParamTypeTimeNormalized:
        setHostSynced(index, false);
        break;
    default:
        break;
    }
    // Comes last because the conversion to a host value uses the type, the limits and the sync
    // flag set above.
    setNaturalValue(index, defaultValue);
}

float kx_paramManager::getVSTvalue(kx_paramIndex index) const
{
    return load(recordOrZero(index).hostValue);
}

void kx_paramManager::setVSTvalue(kx_paramIndex index, float value)
{
    kx_paramRecord* record = find(index);
    if (record == nullptr) {
        return;
    }
    // Replaced here although naturalValueFromVSTvalue also handles NaN: that method changes only
    // its own copy, and the stored host value must not be NaN either. Other values are stored as
    // given, without limiting them to 0..1.
    if (std::isnan(value)) {
        value = 0.0f;
    }
    const float natural = naturalValueFromVSTvalue(index, value);
    store(record->hostValue, value);
    store(record->naturalValue, natural);
}

float kx_paramManager::getNaturalValue(kx_paramIndex index) const
{
    return load(recordOrZero(index).naturalValue);
}

void kx_paramManager::setNaturalValue(kx_paramIndex index, float value)
{
    kx_paramRecord* record = find(index);
    if (record == nullptr) {
        return;
    }
    if (std::isnan(value)) {
        // NaN becomes host value 0 and whatever natural value belongs to it, for example position
        // 15 for a synced kParamTypeRate.
        setVSTvalue(index, 0.0f);
        return;
    }
    // Only the host value is limited. Setting 150 on a linear 0..100 parameter stores natural 150
    // and host 1.0; dspValueFromNaturalValue later limits the 150 to 100.
    const float host = VSTvalueFromNaturalValue(index, value);
    store(record->naturalValue, value);
    store(record->hostValue, host);
}

// One step up (+1) or down (-1): on/off toggles, stepped and metrical values
// wrap around their range, every other type stops at its end.
void kx_paramManager::stepNaturalValue(kx_paramIndex index, float direction)
{
    const kx_paramRecord* record = find(index);
    if (record == nullptr) {
        return;
    }
    float natural = load(record->naturalValue);
    switch (record->type) {
    case kParamTypeOnOff:
        natural = natural == 0.0f ? 1.0f : 0.0f;
        break;
    case kParamTypeStepped:
    case kParamTypeMetrical:
        natural += direction;
        // For a range of 0..3, a step up from 3 gives 4 and wraps to 0, and a step down from 0
        // gives -1 and wraps to 3.
        if (natural > record->maximum) {
            natural = record->minimum;
        } else if (natural < record->minimum) {
            natural = record->maximum;
        }
        break;
    default:
        // A step is one natural unit, cut short at the limit: 99.5 in a 0..100 range steps up to
        // 100.
        natural = direction > 0.0f ? std::min(natural + direction, record->maximum)
                                   : std::max(natural + direction, record->minimum);
        break;
    }
    setNaturalValue(index, natural);
}

void kx_paramManager::incrementNaturalValue(kx_paramIndex index)
{
    stepNaturalValue(index, 1.0f);
}

void kx_paramManager::decrementNaturalValue(kx_paramIndex index)
{
    stepNaturalValue(index, -1.0f);
}

void kx_paramManager::setAuxValue(kx_paramIndex index, std::int32_t value)
{
    if (kx_paramRecord* record = find(index)) {
        // For time and rate types this field is the sync flag, but the natural value is not
        // converted here; setHostSynced does both.
        record->auxValue.store(value, std::memory_order_relaxed);
    }
}

void kx_paramManager::setHostSynced(kx_paramIndex index, bool synced)
{
    kx_paramRecord* record = find(index);
    if (record == nullptr || !isSyncableType(record->type)) {
        return;
    }
    // The flag must be stored before the next line, whose conversion reads it.
    record->auxValue.store(synced ? 1 : 0, std::memory_order_relaxed);
    // The host value stays and the natural value changes its meaning. For kParamTypeTime with
    // range 0..1000 and host value 0.5, natural goes from 500 to floor(7.5) = 7, the position of
    // "1/8.".
    setVSTvalue(index, getVSTvalue(index));
}

void kx_paramManager::setRandomizeable(kx_paramIndex index, bool randomizable)
{
    if (kx_paramRecord* record = find(index)) {
        record->randomizable.store(randomizable, std::memory_order_relaxed);
    }
}

bool kx_paramManager::canRandomize(kx_paramIndex index) const
{
    return recordOrZero(index).randomizable.load(std::memory_order_relaxed);
}

void kx_paramManager::randomize(kx_paramIndex index)
{
    if (!canRandomize(index)) {
        return;
    }
    const kx_paramRecord& record = recordOrZero(index);
    // A stepped 0..1 parameter counts as a switch too. Switches take host value 0 or 1 from the
    // lowest bit of the draw; other types take the scaled draw as host value, so the randomness
    // applies to the control's position and curve types follow their curve.
    const bool isSwitch = record.type == kParamTypeOnOff ||
                          (record.type == kParamTypeStepped && record.minimum == 0.0f && record.maximum == 1.0f);
    const int draw = std::rand();
    if (isSwitch) {
        setVSTvalue(index, (draw & 1) != 0 ? 1.0f : 0.0f);
    } else {
        setVSTvalue(index, std::fabs(static_cast<float>(draw) * 4.656613e-10f));
    }
}

float kx_paramManager::getDSPValue(kx_paramIndex index) const
{
    return dspValueFromNaturalValue(index, getNaturalValue(index));
}

float kx_paramManager::getDefaultValue(kx_paramIndex index) const
{
    return recordOrZero(index).defaultValue;
}

float kx_paramManager::getMinimumValue(kx_paramIndex index) const
{
    return recordOrZero(index).minimum;
}

float kx_paramManager::getMaximumValue(kx_paramIndex index) const
{
    return recordOrZero(index).maximum;
}

std::int32_t kx_paramManager::getAuxValue(kx_paramIndex index) const
{
    return recordOrZero(index).auxValue.load(std::memory_order_relaxed);
}

bool kx_paramManager::getHostSynced(kx_paramIndex index) const
{
    return isSynced(recordOrZero(index));
}

kx_paramTypes kx_paramManager::getType(kx_paramIndex index) const
{
    return recordOrZero(index).type;
}

void kx_paramManager::getName(kx_paramIndex index, char* text, int length) const
{
    if (length < 0) {
        return;
    }
    const kx_paramRecord& record = recordOrZero(index);
    // A length up to 8 selects the short name. The text buffer needs length + 1 bytes, as the
    // terminator is written after the counted characters.
    const std::string& name = length > 8 ? record.longName : record.shortName;
    copyText(text, name.c_str(), length, length);
}

std::string kx_paramManager::getName(kx_paramIndex index) const
{
    return recordOrZero(index).longName;
}

void kx_paramManager::getUnitsName(kx_paramIndex index, char* text, int length) const
{
    if (length < 0) {
        return;
    }
    const kx_paramRecord& record = recordOrZero(index);
    const bool synced = isSynced(record);
    const char* units = record.units.c_str();
    switch (record.type) {
    case kParamTypeTime:
    case kParamTypeTimeNormalized:
        // A synced value is shown as a note name, so it has no unit.
        units = synced ? "" : (length > 4 ? "msec" : "ms");
        break;
    case kParamTypeRate:
    case kParamTypeRateNormalized:
        units = synced ? "" : "Hz";
        break;
    default:
        break;
    }
    copyText(text, units, length, length);
}

void kx_paramManager::getValueString(kx_paramIndex index, char* text, int length) const
{
    getValueStringFromNaturalValue(index, text, getNaturalValue(index), length);
}

void kx_paramManager::getValueStringFromNaturalValue(kx_paramIndex index, char* text, float natural, int length) const
{
    // Here length includes the terminator, unlike in getName and getUnitsName: at most length - 1
    // characters are shown. A five-character note name such as "1/16T" therefore needs a length of
    // 6.
    if (length <= 0) {
        return;
    }
    const kx_paramRecord& record = recordOrZero(index);
    const bool synced = isSynced(record);
    char work[kValueTextWork] = {};
    switch (record.type) {
    case kParamTypeOnOff:
        std::snprintf(work, sizeof work, "%s", natural > 0.5f ? "On" : "Off");
        break;
    case kParamTypeLinearAdaptive:
    case kParamTypeFrequency:
        formatAdaptive(work, natural);
        break;
    case kParamTypeStepped:
        std::snprintf(work, sizeof work, "%4d", truncateToInt(natural));
        break;
    case kParamTypeMetrical:
        formatNoteName(work, VSTvalueFromNaturalValue(index, natural) * 15.0f, length);
        break;
    case kParamTypeTime:
        if (synced) {
            formatNoteName(work, natural, length);
        } else {
            formatWhole(work, natural);
        }
        break;
    case kParamTypeRate:
        if (synced) {
            // The natural value of a synced kParamTypeRate is already a reversed position, so it
            // is used directly. kParamTypeRateNormalized keeps the host value as its natural value
            // and is reversed in its own branch below.
            formatNoteName(work, natural, length);
        } else {
            formatAdaptive(work, natural);
        }
        break;
    case kParamTypeTimeNormalized:
        if (synced) {
            formatNoteName(work, limitToUnit(natural) * 15.0f, length);
        } else {
            // The natural value of this type is the 0..1 host value, so it is scaled to the
            // parameter's range only for display.
            formatWhole(work, linearNatural(record, natural));
        }
        break;
    case kParamTypeRateNormalized:
        if (synced) {
            formatNoteName(work, (1.0f - limitToUnit(natural)) * 15.0f, length);
        } else {
            formatAdaptive(work, natural);
        }
        break;
    default:  // linear, percent, decibel
        formatWhole(work, natural);
        break;
    }
    copyText(text, work, length, length - 1);
}

void kx_paramManager::getValueStringFromVSTvalue(kx_paramIndex index, char* text, float value, int length) const
{
    const float natural = naturalValueFromVSTvalue(index, value);
    // Limits the text to seven characters and the terminator, however large the caller's buffer
    // is.
    getValueStringFromNaturalValue(index, text, natural, std::min(length, 8));
}

void kx_paramManager::getVSTvalueString(kx_paramIndex index, char* text) const
{
    char work[kLongestNumberText] = {};
    // setVSTvalue does not limit what it stores, and "%f" can need 47 characters for a float,
    // hence the large work buffer. Eight characters are then copied, 0.5 giving "0.500000", so
    // text must hold 9 bytes.
    std::snprintf(work, sizeof work, "%f", static_cast<double>(getVSTvalue(index)));
    copyText(text, work, 8, 8);
}

void kx_paramManager::getTextEditString(kx_paramIndex index, char* text, int length) const
{
    if (length < 0) {
        return;
    }
    if (length == 0) {
        // Even a length of 0 writes one byte, the terminator.
        text[0] = '\0';
        return;
    }
    // Value texts are far shorter than this, so limiting the length changes no result.
    const int workLength = std::min(length, static_cast<int>(kLongestNumberText) - 1);
    char work[kLongestNumberText] = {};
    getValueString(index, work, workLength);
    work[workLength] = '\0';
    int written = 0;
    for (const char* c = work; *c != '\0'; ++c) {
        // Dropping the padding turns "1/8 T" into "1/8T", the spelling matchMetricalStr looks for,
        // and "   5" into "5".
        if (*c != ' ') {
            text[written++] = *c;
        }
    }
    text[written] = '\0';
}

float kx_paramManager::VSTvalueFromNaturalValue(kx_paramIndex index, float natural) const
{
    const kx_paramRecord& record = recordOrZero(index);
    const bool synced = isSynced(record);
    float host = 0.0f;
    switch (record.type) {
    case kParamTypeOnOff:
    case kParamTypeTimeNormalized:
    case kParamTypeRateNormalized:
        host = natural;
        break;
    case kParamTypeFrequency:
        // Computed from the curve's kind and limits; the record's table is not read in this
        // direction.
        host = table_inverse_calculate(kTableExponential, natural, record.minimum, record.maximum);
        break;
    case kParamTypeDecibel:
        host = table_inverse_calculate(kTableDecibel, natural, record.minimum, record.maximum);
        break;
    case kParamTypeMetrical:
        host = natural / 15.0f;
        break;
    case kParamTypeTime:
        host = synced ? natural / 15.0f : linearHost(record, natural);
        break;
    case kParamTypeRate:
        // Synced rates run backwards, so that a higher host value means a shorter note and a
        // faster rate: position 0 ("1/32") gives 1.0 and position 15 gives 0.
        host = synced ? 1.0f - natural / 15.0f
                      : table_inverse_calculate(kTableExponential, natural, record.minimum, record.maximum);
        break;
    default:  // linear, percent, adaptive, stepped
        host = linearHost(record, natural);
        break;
    }
    // Natural values beyond the range end at 0 or 1, and a NaN from the calculations above becomes
    // 0.
    return limitToUnit(host);
}

float kx_paramManager::naturalValueFromVSTvalue(kx_paramIndex index, float value) const
{
    const kx_paramRecord& record = recordOrZero(index);
    if (std::isnan(value)) {
        value = 0.0f;
    }
    const bool synced = isSynced(record);
    switch (record.type) {
    case kParamTypeOnOff:
        return value > 0.5f ? 1.0f : 0.0f;
    case kParamTypeFrequency:
    case kParamTypeDecibel:
        return curveNatural(record, value);
    case kParamTypeStepped:
        // Rounds to the nearest step: for a range of 0..3, host value 0.4 gives 1.2 and step 1,
        // and 0.5 gives 1.5 and step 2.
        return std::floor(linearNatural(record, value) + 0.5f);
    case kParamTypeMetrical:
        // The factor 0.99 keeps the top of the range on the last distinct note value: 1.0 gives
        // 14.85 and position 14.
        return std::floor(value * 0.99f * 15.0f);
    case kParamTypeTime:
        // Without the 0.99 used for kParamTypeMetrical, a host value of 1.0 reaches position 15,
        // the repeated last entry of the tables.
        return synced ? std::floor(value * 15.0f) : linearNatural(record, value);
    case kParamTypeRate:
        // Host value 0.25 gives floor(0.75 * 15) = floor(11.25) = 11, the position of "1/2", where
        // kParamTypeTime would give 3.
        return synced ? std::floor((1.0f - value) * 15.0f) : curveNatural(record, value);
    case kParamTypeTimeNormalized:
    case kParamTypeRateNormalized:
        // The normalized types keep the host value as natural value; scaling, curve or note lookup
        // happens in dspValueFromNaturalValue.
        return value;
    default:  // linear, percent, adaptive
        return linearNatural(record, value);
    }
}

float kx_paramManager::dspValueFromNaturalValue(kx_paramIndex index, float natural) const
{
    const kx_paramRecord& record = recordOrZero(index);
    if (std::isnan(natural)) {
        natural = naturalValueFromVSTvalue(index, 0.0f);
    }
    const bool synced = isSynced(record);
    switch (record.type) {
    case kParamTypePercent:
        return limitToRange(record, natural) * 0.01f;
    case kParamTypeDecibel:
        // Limited in decibels before the conversion, so the amplitude cannot pass the one that
        // belongs to the maximum.
        return mvr_utilities_decibels2amplitude(limitToRange(record, natural));
    case kParamTypeMetrical:
        return gBeatMults[metricalPosition(natural)];
    case kParamTypeTime:
        // The unit depends on the sync flag: quarter notes when synced, otherwise the natural
        // value, which is passed on without limiting it to the range.
        return synced ? gBeatMults[metricalPosition(natural)] : natural;
    case kParamTypeRate:
        // The reciprocal turns a note length into cycles per quarter note: position 11 is 2
        // quarter notes and gives 0.5. The table has no zero entry, so the division is always
        // finite.
        return synced ? 1.0f / gBeatMults[metricalPosition(natural)] : natural;
    case kParamTypeTimeNormalized:
        // A synced natural value of 0.5 gives 7.5, which is cut to position 7 and so to 0.75
        // quarter notes.
        return synced ? gBeatMults[metricalPosition(natural * 15.0f)] : linearNatural(record, natural);
    case kParamTypeRateNormalized:
        return synced ? 1.0f / gBeatMults[metricalPosition((1.0f - natural) * 15.0f)] : curveNatural(record, natural);
    default:  // linear, on/off, adaptive, frequency, stepped
        return limitToRange(record, natural);
    }
}

bool kx_paramManager::naturalValueFromString(kx_paramIndex index, const char* text, float& natural) const
{
    const kx_paramRecord& record = recordOrZero(index);
    const bool synced = isSynced(record);
    bool parsed = false;
    if (text == nullptr) {
        parsed = false;
    } else if (record.type == kParamTypeMetrical ||
               ((record.type == kParamTypeTime || record.type == kParamTypeRate) && synced)) {
        int position = 0;
        parsed = matchMetricalStr(text, position);
        if (parsed) {
            natural = static_cast<float>(position);
        }
    } else if (record.type != kParamTypeOnOff) {
        float number = 0.0f;
        // Reads at most ten characters and ignores what follows the number, so "12 ms" gives 12.
        // On/off parameters never get here and always answer false.
        parsed = std::sscanf(text, "%10f", &number) == 1;
        if (parsed) {
            natural = number;
        }
    }
    // Runs after a failed parse too: natural then keeps the value the caller passed in, limited to
    // the range, so the caller must set it beforehand. A typed "nan" counts as parsed and becomes
    // the minimum.
    natural = limitToRange(record, natural);
    return parsed;
}

int kx_paramManager::getParameterCount() const
{
    return static_cast<int>(records.size());
}

void kx_paramManager::floatToTimeStr(char* text, float milliseconds, int length) const
{
    if (length < 0) {
        return;
    }
    char work[kLongestNumberText] = {};
    // Longer times are shown in seconds: 1500 gives "1.500", while exactly 1000 still gives
    // "1000". No unit is added to tell the two apart.
    if (milliseconds > 1000.0f) {
        std::snprintf(work, sizeof work, "%4.3f", static_cast<double>(milliseconds * 0.001f));
    } else {
        std::snprintf(work, sizeof work, "%3.0f", static_cast<double>(milliseconds));
    }
    // Without padding, at most length + 1 bytes are written, the terminator included.
    const int count = std::min(length, static_cast<int>(std::strlen(work)));
    copyText(text, work, count, count);
}

bool kx_paramManager::matchMetricalStr(const char* text, int& position) const
{
    if (text == nullptr) {
        return false;
    }
    char compact[kMetricalCompactChars + 1] = {};
    int kept = 0;
    // Looks at the first six characters and drops spaces among them: "1/8 T" becomes "1/8T" and
    // matches position 3. Text after the sixth character is ignored.
    for (int i = 0; i < kMetricalCompactChars && text[i] != '\0'; ++i) {
        if (text[i] != ' ') {
            compact[kept++] = text[i];
        }
    }
    compact[kept] = '\0';
    for (int i = 0; i < gNumberOfBeatMults; ++i) {
        // The match is exact and case-sensitive, so "1/8t" fails. position is written only on a
        // match and stays within 0..14.
        if (std::strcmp(compact, kTypedNoteValues[i]) == 0) {
            position = i;
            return true;
        }
    }
    return false;
}
