// Typed parameter text: the parser of every parameter type (the effect's 26
// parameters, and one parameter of each of the twelve types, host-synced or
// not) and the note-value matcher, then the value texts of whatever the parse
// left, each in a buffer of exactly the size its operation promises.
//
// Input layout: one byte picks the parameter (any index, registered or not),
// four bytes the natural value the parse starts from, the rest is the text.
//
// Beyond the sanitizers' findings the run stops when a promise breaks: a
// natural value outside the parameter's range (or NaN) after a parse, a note
// position outside the table, a host value outside 0..1, an unterminated text,
// a DSP value of a limited type that is not finite.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "kx_paramManager.h"
#include "zelParameterManager.h"

namespace {

[[noreturn]] void fail(const char* what, double detail)
{
    std::fprintf(stderr, "broken promise: %s (%g)\n", what, detail);
    std::abort();
}

struct TypeRow {
    kx_paramTypes type;
    float minimum, maximum, defaultValue;
    const char* units;
};
constexpr TypeRow kTypeRows[] = {
    {kParamTypeLinear, -10.0f, 10.0f, 0.0f, ""},
    {kParamTypeOnOff, 0.0f, 1.0f, 1.0f, ""},
    {kParamTypePercent, 0.0f, 100.0f, 50.0f, "%"},
    {kParamTypeLinearAdaptive, 0.0f, 1000.0f, 1.0f, ""},
    {kParamTypeFrequency, 20.0f, 20000.0f, 1000.0f, "Hz"},
    {kParamTypeDecibel, -60.0f, 12.0f, 0.0f, "dB"},
    {kParamTypeStepped, 0.0f, 7.0f, 0.0f, ""},
    {kParamTypeMetrical, 0.0f, 14.0f, 4.0f, ""},
    {kParamTypeTime, 1.0f, 2000.0f, 100.0f, "ms"},
    {kParamTypeRate, 0.01f, 20.0f, 1.0f, "Hz"},
    {kParamTypeTimeNormalized, 1.0f, 2000.0f, 100.0f, "ms"},
    {kParamTypeRateNormalized, 0.01f, 20.0f, 1.0f, "Hz"},
};
constexpr int kTypeCount = sizeof(kTypeRows) / sizeof(kTypeRows[0]);

// Each type twice: free at index t, host-synced at index t + kTypeCount.
class EveryType : public kx_paramManager {
public:
    EveryType()
    {
        for (int synced = 0; synced < 2; ++synced)
            for (int t = 0; t < kTypeCount; ++t) {
                const TypeRow& row = kTypeRows[t];
                kx_paramIndex index = t + synced * kTypeCount;
                newParameter(index, "Every Type Parameter", "Param", row.units, row.minimum, row.maximum,
                             row.defaultValue, row.type);
                setHostSynced(index, synced != 0);
            }
    }
};

const kx_paramManager& manager(int which)
{
    static const zelParameterManager effect;
    static const EveryType everyType;
    return which == 0 ? static_cast<const kx_paramManager&>(effect) : everyType;
}

bool isRegistered(const kx_paramManager& params, kx_paramIndex index)
{
    return index >= 0 && index < params.getParameterCount();
}

// A text operation into a buffer of exactly `size` bytes; it must end inside.
template <typename Write>
void checkText(const char* what, size_t size, Write&& write)
{
    std::unique_ptr<char[]> buffer(new char[size]);
    std::memset(buffer.get(), 0x7f, size);
    write(buffer.get());
    if (std::memchr(buffer.get(), 0, size) == nullptr)
        fail(what, static_cast<double>(size));
}

void checkTexts(kx_paramManager& params, kx_paramIndex index, float hostValue)
{
    constexpr int kLength = 8;
    checkText("getValueString", kLength + 1, [&](char* t) { params.getValueString(index, t, kLength); });
    checkText("getVSTvalueString", 9, [&](char* t) { params.getVSTvalueString(index, t); });
    checkText("getTextEditString", kLength + 1, [&](char* t) { params.getTextEditString(index, t, kLength); });
    checkText("getValueStringFromVSTvalue", kLength + 1,
              [&](char* t) { params.getValueStringFromVSTvalue(index, t, hostValue, kLength); });
    checkText("getName", kLength + 1, [&](char* t) { params.getName(index, t, kLength); });
    checkText("getUnitsName", kLength + 1, [&](char* t) { params.getUnitsName(index, t, kLength); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    uint8_t pick = in.ConsumeIntegral<uint8_t>();
    kx_paramManager& params = const_cast<kx_paramManager&>(manager(pick & 1));
    // Mostly registered parameters, sometimes just beyond them or anywhere.
    kx_paramIndex index = (pick >> 1) < 100 ? (pick >> 1) % 30 - 2 : static_cast<kx_paramIndex>(pick) * 40503 - 5000000;
    float natural = in.ConsumeFloatingPoint<float>();
    std::string typed = in.ConsumeRemainingBytesAsString();
    // The parser gets the text with its terminator and not a byte more.
    std::unique_ptr<char[]> text(new char[typed.size() + 1]);
    std::memcpy(text.get(), typed.c_str(), typed.size() + 1);

    params.naturalValueFromString(index, text.get(), natural);
    if (std::isnan(natural) || natural < params.getMinimumValue(index) || natural > params.getMaximumValue(index))
        fail("parsed natural value outside the range", natural);

    int position = -1;
    if (params.matchMetricalStr(text.get(), position) &&
        (position < 0 || position >= kx_paramManager::gNumberOfBeatMults))
        fail("note value position outside the table", position);

    if (isRegistered(params, index)) {
        float hostValue = params.VSTvalueFromNaturalValue(index, natural);
        if (!(hostValue >= 0.0f && hostValue <= 1.0f))
            fail("host value of a parsed natural value outside 0..1", hostValue);
        // The texts of the parse's outcome, then of a raw host value made of the text's first bytes.
        float raw = 0.0f;
        std::memcpy(&raw, text.get(), typed.size() >= sizeof raw ? sizeof raw : 0);
        params.setNaturalValue(index, natural);
        checkTexts(params, index, raw);
        params.setVSTvalue(index, raw);
        checkTexts(params, index, hostValue);
        // Types 0 to 6 limit the natural value before they derive the DSP value;
        // the library's time and rate types pass a wild host value through.
        if (params.getType(index) <= kParamTypeStepped && !std::isfinite(params.getDSPValue(index)))
            fail("DSP value not finite", params.getDSPValue(index));
        // The managers live across inputs: leave each one as it was.
        params.setNaturalValue(index, params.getDefaultValue(index));
    } else {
        checkTexts(params, index, natural);
    }
    return 0;
}
