/*
 * Builds the bundle's Turtle text in memory from one effect instance and the parameter tables,
 * then writes it to three files. writeBundleTurtle gives each document its own Writer; all three
 * share the effect and its parameter manager, which must outlive them. Port numbers come from a
 * single counter in plugin(), while presets refer to ports by symbol. Preset values pass through
 * presetPortValue, which for continuous parameters searches for a float that converts back to
 * exactly the stored host value. One value without such a float stops the run before a file is
 * opened.
 */
#include "lv2gen_turtle.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

#include "zel.h"
#include "zelLV2.h"

namespace {

const char* const kPrefixes =
    "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// Lets the effect be constructed without a real host: the version query gets an answer and every
// other opcode gets 0.
VstIntPtr quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? kVstVersion : 0;
}

// Floats in increasing order as increasing integers, so the search can halve
// an interval of floats.
int64_t orderedKey(float value)
{
    // The bits of a positive float already rise with its value. Those of a negative one rise with
    // its magnitude, so the sign bit is dropped and the rest negated: 1.0f gives 0x3F800000 and
    // -1.0f gives -0x3F800000. Both zeros give 0.
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits >= 0 ? int64_t{bits} : -int64_t{bits & 0x7FFFFFFF};
}

float fromOrderedKey(int64_t key)
{
    // Undoes orderedKey: a negative key gets its magnitude back with the sign bit set, so -1
    // becomes 0x80000001, the negative float closest to zero. Key 0 gives positive zero.
    int32_t bits = key >= 0 ? static_cast<int32_t>(key) : static_cast<int32_t>((-key) | 0x80000000u);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Switches, the mode and the engine types take whole numbers; every other
// parameter any value of its range.
bool isContinuous(kx_paramTypes type)
{
    return type == kParamTypeFrequency || type == kParamTypeDecibel || type == kParamTypeLinear;
}

std::string quoted(const std::string& text)
{
    // A bare quote would end the Turtle string and a backslash would start an escape, so each gets
    // a backslash in front.
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Collects one Turtle document in out. The methods append in call order and leave separators
// between ports to their caller, so a port block ends at its closing bracket.
struct Writer {
    Tressmor& effect;
    zelParameterManager& parameters;
    std::ostringstream out;

    void audioPort(int index, const char* symbol, bool input, const char* name)
    {
        out << "    [\n        a lv2:AudioPort , " << (input ? "lv2:InputPort" : "lv2:OutputPort") << " ;\n"
            << "        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol << "\" ;\n"
            << "        lv2:name \"" << name << "\"\n    ]";
    }

    // The names of Mode's and the engine types' whole values, as the editor shows them.
    void scalePoints(const zelParameterFacts& facts)
    {
        // Any role other than Mode gets the engine names, so this is for stepped parameters only.
        // The value written is the position in the name table, counted from 0.
        const bool mode = facts.role == zelParamRole::Mode;
        const char* const* names = mode ? kModeNameStrs : kEngineNameStrs;
        const int count = mode ? kZelModeCount : kZelEngineCount;
        for (int value = 0; value < count; ++value)
            out << "        lv2:scalePoint [ rdfs:label " << quoted(names[value]) << " ; rdf:value " << value
                << " ] ;\n";
    }

    // Range and default in the port's unit: natural values, or host positions
    // for the ports that speak in them.
    float portValue(int parameter, float natural)
    {
        // Minimum, maximum and default all pass through here, so a port's range and its default
        // share one scale.
        if (!tressmorPortIsHostPosition(parameter))
            return natural;
        return parameters.VSTvalueFromNaturalValue(parameter, natural);
    }

    void controlPort(int index, int parameter)
    {
        const zelParameterFacts& facts = kParameterFacts[parameter];
        out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
            << "        lv2:index " << index << " ;\n"
            << "        lv2:symbol \"" << facts.symbol << "\" ;\n"
            << "        lv2:name " << quoted(facts.longName) << " ;\n"
            << "        lv2:minimum " << turtleNumber(portValue(parameter, facts.minimum)) << " ;\n"
            << "        lv2:maximum " << turtleNumber(portValue(parameter, facts.maximum)) << " ;\n"
            << "        lv2:default " << turtleNumber(portValue(parameter, facts.defaultValue)) << " ;\n";
        // A host-position port carries a position and not hertz, so it gets a remark with the real
        // range in place of the Hz unit. This test has to come before the one for frequencies, or
        // such a port would be labelled as hertz.
        if (tressmorPortIsHostPosition(parameter))
            out << "        rdfs:comment \"Position across " << facts.minimum << " .. " << facts.maximum
                << " Hz, logarithmic\" ;\n";
        else if (facts.type == kParamTypeFrequency)
            out << "        units:unit units:hz ;\n        lv2:portProperty pprops:logarithmic ;\n";
        else if (std::strcmp(facts.units, "dB") == 0)
            out << "        units:unit units:db ;\n";
        if (facts.type == kParamTypeOnOff)
            out << "        lv2:portProperty lv2:toggled ;\n";
        // The enumeration property goes together with the scale points that name its values; a
        // switch is just marked as toggled.
        if (facts.type == kParamTypeStepped) {
            out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
            scalePoints(facts);
        }
        out << "    ]";
    }

    void meterPort(int index, const char* symbol, const char* name)
    {
        out << "    [\n        a lv2:OutputPort , lv2:ControlPort ;\n"
            << "        lv2:index " << index << " ;\n        lv2:symbol \"" << symbol << "\" ;\n"
            << "        lv2:name \"" << name << "\" ;\n"
            << "        lv2:minimum 0.0 ;\n        lv2:maximum 1.0 ;\n        lv2:default 0.0\n    ]";
    }

    void plugin(const std::string& dspBinary, const std::string& uiBinary)
    {
        // One byte more than the limit, all zero, so a name that fills the limit still ends in a
        // terminator.
        char name[kVstMaxEffectNameLen + 1] = {};
        char vendor[kVstMaxVendorStrLen + 1] = {};
        effect.getEffectName(name);
        effect.getVendorString(vendor);
        // Split by thousands further down: 1203 would give minorVersion 1 and microVersion 203.
        const int version = effect.getVendorVersion();
        // The rdf prefix is declared only in this document because only the scale points, through
        // rdf:value, use it.
        out << kPrefixes << "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n\n";
        out << "<" << kTressmorPluginUri << ">\n"
            << "    a lv2:Plugin , lv2:DistortionPlugin ;\n"
            << "    lv2:binary <" << dspBinary << "> ;\n"
            << "    doap:name " << quoted(name) << " ;\n"
            << "    doap:license <http://usefulinc.com/doap/licenses/unspecified> ;\n"
            << "    lv2:project [\n        a doap:Project ;\n        doap:name " << quoted(name) << " ;\n"
            << "        doap:maintainer [ a foaf:Person ; foaf:name " << quoted(vendor) << " ]\n    ] ;\n"
            << "    lv2:minorVersion " << version / 1000 << " ;\n"
            << "    lv2:microVersion " << version % 1000 << " ;\n"
            << "    lv2:optionalFeature lv2:hardRTCapable , urid:map ;\n"
            << "    lv2:extensionData <" << kTressmorLearnUri << "> ;\n"
            << "    ui:ui <" << kTressmorUiUri << "> ;\n"
            << "    lv2:port\n";
        // Runs through all ports without a gap, as LV2 requires: audio takes 0 to 3, parameters
        // start at 4, then come MIDI and the meters. Hosts connect buffers by these numbers, so a
        // change of order here has to be matched by the plug-in binary.
        int index = 0;
        const char* const audioNames[4] = {"Left In", "Right In", "Left Out", "Right Out"};
        // The first two channels are inputs, the last two outputs. The comma after each block is
        // right because another port always follows.
        for (int channel = 0; channel < 4; ++channel, ++index) {
            audioPort(index, kTressmorAudioSymbols[channel], channel < 2, audioNames[channel]);
            out << " ,\n";
        }
        for (int parameter = 0; parameter < kZelParameterCount; ++parameter, ++index) {
            controlPort(index, parameter);
            out << " ,\n";
        }
        // Ends without a comma, and steps the index inside the expression since no loop does it
        // here.
        out << "    [\n        a lv2:InputPort , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n"
            << "        atom:supports midi:MidiEvent ;\n        lv2:designation lv2:control ;\n"
            << "        lv2:portProperty lv2:connectionOptional ;\n"
            << "        lv2:index " << index++ << " ;\n        lv2:symbol \"" << kTressmorMidiSymbol << "\" ;\n"
            << "        lv2:name \"MIDI In\"\n    ]";
        const char* const meterNames[kTressmorMeterCount] = {"Hi Meter", "Mid Meter", "Lo Meter"};
        for (int meter = 0; meter < kTressmorMeterCount; ++meter, ++index) {
            // The comma goes in front of each meter, so that the last one is followed directly by
            // the full stop that closes the plug-in's statement.
            out << " ,\n";
            meterPort(index, kTressmorMeterSymbols[meter], meterNames[meter]);
        }
        out << " .\n\n";
        out << "<" << kTressmorLearnUri << ">\n    a lv2:ExtensionData ;\n"
            << "    rdfs:comment \"MIDI learn and the live parameter values, for a UI with instance access\" .\n\n";
        out << "<" << kTressmorUiUri << ">\n"
            << "    a ui:X11UI ;\n"
            << "    ui:binary <" << uiBinary << "> ;\n"
            << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
            << "    lv2:optionalFeature ui:resize , ui:touch ,\n"
            << "        <http://lv2plug.in/ns/ext/instance-access> , <http://lv2plug.in/ns/ext/data-access> ;\n"
            << "    lv2:extensionData ui:idleInterface ;\n";
        // Hosts report control inputs to a UI by default but outputs only on request, so each
        // meter is subscribed to by its symbol.
        for (int meter = 0; meter < kTressmorMeterCount; ++meter)
            out << "    ui:portNotification [ ui:plugin <" << kTressmorPluginUri << "> ; lv2:symbol \""
                << kTressmorMeterSymbols[meter] << "\" ; ui:protocol ui:floatProtocol ] ;\n";
        out << "    .\n";
    }

    // Writes each factory program as a preset that sets every parameter. It stops at the first
    // value without an exact port value and leaves out half written, so the text is usable only
    // when this returns true.
    bool presets(std::string& error)
    {
        out << kPrefixes;
        for (int program = 0; program < kNumPrograms; ++program) {
            const TressmorProgram& row = kPresetData[program];
            out << "<" << kTressmorPresetUriPrefix << program << ">\n"
                << "    a pset:Preset ;\n    lv2:appliesTo <" << kTressmorPluginUri << "> ;\n"
                << "    rdfs:label " << quoted(row.name) << " ;\n    lv2:port";
            for (int parameter = 0; parameter < kZelParameterCount; ++parameter) {
                float port = 0.0f;
                if (!presetPortValue(effect, parameter, row.values[parameter], port)) {
                    error = "program " + std::to_string(program) + " parameter " + std::to_string(parameter)
                          + ": no port value gives the stored host value back";
                    return false;
                }
                // The first entry follows lv2:port on the same line; each later one brings the
                // comma that separates it from the one before.
                out << (parameter == 0 ? " " : " ,\n        ") << "[ lv2:symbol \""
                    << kParameterFacts[parameter].symbol << "\" ; pset:value " << turtleNumber(port) << " ]";
            }
            out << " .\n\n";
        }
        return true;
    }

    // Hosts read the manifest first to discover what the bundle holds. It therefore carries little
    // more than types and binaries, and rdfs:seeAlso leads to the file with the details.
    void manifest(const std::string& dspBinary, const std::string& uiBinary)
    {
        out << kPrefixes;
        out << "<" << kTressmorPluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << dspBinary
            << "> ;\n    rdfs:seeAlso <tressmor.ttl> .\n\n";
        out << "<" << kTressmorUiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary
            << "> ;\n    rdfs:seeAlso <tressmor.ttl> .\n\n";
        for (int program = 0; program < kNumPrograms; ++program)
            out << "<" << kTressmorPresetUriPrefix << program << ">\n    a pset:Preset ;\n    lv2:appliesTo <"
                << kTressmorPluginUri << "> ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    }
};

bool writeFile(const std::string& path, const std::string& text, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing comes before the check because buffered text may reach the disk only now. A failed
    // open also leaves the stream in a failed state, so this one test covers opening, writing and
    // closing.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

std::string turtleNumber(float value)
{
    // Nine significant digits are enough to tell any two floats apart. A whole number such as 1
    // prints without a point and would be a Turtle integer, so it becomes 1.0; 1e-05 already has
    // an exponent and stays.
    char text[48] = {};
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string number = text;
    if (number.find_first_of(".e") == std::string::npos)
        number += ".0";
    return number;
}

bool exactPortValue(Tressmor& effect, int parameter, float host, float& port)
{
    zelParameterManager& parameters = *effect.getParameterManager();
    auto hostOf = [&](float value) { return parameters.VSTvalueFromNaturalValue(parameter, value); };
    // Tries the parameter set's own conversion first. Rounding can make its result miss the host
    // value by a little, and only then is the search needed.
    float guess = parameters.naturalValueFromVSTvalue(parameter, host);
    if (hostOf(guess) == host) {
        port = guess;
        return true;
    }
    // The inverse rises with the port value: halve the interval of floats to
    // the first one at or above host, then look at its neighbours.
    int64_t low = orderedKey(parameters.getMinimumValue(parameter));
    int64_t high = orderedKey(parameters.getMaximumValue(parameter));
    // Every key below low converts to less than host, and high either converts to host or more or
    // is still the top of the range. With keys 10 to 13 and the first match at 12, the middle is
    // 11, which is too small, so low becomes 12; the next middle is 12 and high drops to it.
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (hostOf(fromOrderedKey(middle)) < host)
            low = middle + 1;
        else
            high = middle;
    }
    // Rounding can make neighbouring floats convert slightly out of order, so 64 keys on either
    // side are tried too. The lowest one that matches exactly wins.
    for (int64_t key = low - 64; key <= low + 64; ++key) {
        if (hostOf(fromOrderedKey(key)) == host) {
            port = fromOrderedKey(key);
            return true;
        }
    }
    return false;
}

bool presetPortValue(Tressmor& effect, int parameter, float host, float& port)
{
    zelParameterManager& parameters = *effect.getParameterManager();
    // Tested before the type: such a port takes the host value itself, so there is nothing to
    // convert and the result is exact.
    if (tressmorPortIsHostPosition(parameter)) {
        port = host;
        return true;
    }
    if (isContinuous(kParameterFacts[parameter].type))
        return exactPortValue(effect, parameter, host, port);
    // The whole number is taken as the parameter set gives it, so this branch cannot fail.
    port = parameters.naturalValueFromVSTvalue(parameter, host);
    return true;
}

bool writeBundleTurtle(const std::string& folder, const std::string& dspBinary, const std::string& uiBinary,
                       std::string& error)
{
    auto effect = std::make_unique<Tressmor>(quietHost);
    Writer plugin{*effect, *effect->getParameterManager(), {}};
    plugin.plugin(dspBinary, uiBinary);
    Writer presets{*effect, *effect->getParameterManager(), {}};
    // The presets are the only part that can fail before writing. Checking them here leaves the
    // files of an existing bundle untouched on failure.
    if (!presets.presets(error))
        return false;
    Writer manifest{*effect, *effect->getParameterManager(), {}};
    manifest.manifest(dspBinary, uiBinary);
    // The first failed write ends the chain, and files written before it stay in place. The
    // manifest, which points to the other two, comes last.
    return writeFile(folder + "/tressmor.ttl", plugin.out.str(), error)
        && writeFile(folder + "/presets.ttl", presets.out.str(), error)
        && writeFile(folder + "/manifest.ttl", manifest.out.str(), error);
}
