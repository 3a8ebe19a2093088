/*
 * Builds the three Turtle files of an LV2 bundle from the effect's facts and identity.
 * writeBundleTurtle gives each file a Writer, which collects text in memory and remembers a failed
 * conversion, and it touches the disk only when no conversion failed. Parameter values pass
 * through presetPortValue, which for continuous parameters has exactPortValue search for a float
 * that converts back to the stored host value. turtleNumber then prints them with enough digits to
 * survive being read again.
 */
#include "lv2gen_turtle.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace {

const char* const kPrefixes = "@prefix atom:  <http://lv2plug.in/ns/ext/atom#> .\n"
                              "@prefix doap:  <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf:  <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix midi:  <http://lv2plug.in/ns/ext/midi#> .\n"
                              "@prefix opts:  <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                              "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix ui:    <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid:  <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The latency port's declared range, in frames, which the effect's latency
// at every oversampling choice keeps within.
constexpr int kLatencyMaximum = 1024;

// Floats in increasing order as increasing integers, so the search can halve
// an interval of floats.
int64_t orderedKey(float value)
{
    // Float bits hold sign and magnitude, so they already rise with the value for positive
    // numbers, while negative ones need the magnitude negated. 1.0f has the bits 0x3F800000 and
    // gets key 1065353216, -1.0f gets -1065353216, and both zeros get 0. Neighbouring floats get
    // neighbouring keys.
    int32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits >= 0 ? int64_t{bits} : -int64_t{bits & 0x7FFFFFFF};
}

float fromOrderedKey(int64_t key)
{
    // Undoes orderedKey by putting the sign bit back on a negative key's magnitude. Key 0 gives
    // positive zero, so negative zero does not survive the round trip.
    int32_t bits = key >= 0 ? static_cast<int32_t>(key) : static_cast<int32_t>((-key) | 0x80000000u);
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        // An unescaped quote would end the literal and a backslash would start an escape, so a"b
        // comes out as "a\"b".
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string withoutTrailingBlanks(std::string text)
{
    // For a text of blanks alone the search gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// Collects one file's text in out. Facts and identity are held by reference and must outlive it. A
// failed conversion does not stop the writing: it leaves a message in error, a later one replacing
// an earlier, which the caller has to check before using the text.
struct Writer {
    const coreEffectFacts& facts;
    const coreIdentity& identity;
    std::ostringstream out;
    std::string error;

    // Leaves the bracket open with no separator after the name, so the caller either adds a
    // semicolon and more properties or closes it. The port must be one that lv2NamedPortAt has a
    // record for, since the result is dereferenced.
    void namedPort(uint32_t port, const char* classes)
    {
        const lv2NamedPort& named = *lv2NamedPortAt(port);
        out << "    [\n        a " << classes << " ;\n"
            << "        lv2:index " << port << " ;\n        lv2:symbol \"" << named.symbol << "\" ;\n"
            << "        lv2:name " << quoted(named.name);
    }

    void audioPort(uint32_t port, bool input)
    {
        namedPort(port, input ? "lv2:AudioPort , lv2:InputPort" : "lv2:AudioPort , lv2:OutputPort");
        out << "\n    ]";
    }

    void midiPort(uint32_t port)
    {
        namedPort(port, "lv2:InputPort , atom:AtomPort");
        out << " ;\n        atom:bufferType atom:Sequence ;\n        atom:supports midi:MidiEvent ;\n"
            << "        lv2:designation lv2:control ;\n        lv2:portProperty lv2:connectionOptional\n    ]";
    }

    void meterPort(uint32_t port)
    {
        namedPort(port, "lv2:OutputPort , lv2:ControlPort");
        out << " ;\n        lv2:minimum 0.0 ;\n        lv2:maximum " << turtleNumber(kLv2MeterMaximum)
            << " ;\n        lv2:default 0.0\n    ]";
    }

    void latencyPort(uint32_t port)
    {
        namedPort(port, "lv2:OutputPort , lv2:ControlPort");
        out << " ;\n        lv2:designation lv2:latency ;\n"
            << "        lv2:portProperty lv2:reportsLatency , lv2:integer , pprops:notOnGUI ;\n"
            << "        units:unit units:frame ;\n"
            << "        lv2:minimum 0 ;\n        lv2:maximum " << kLatencyMaximum << " ;\n        lv2:default 0\n    ]";
    }

    // The names of a choice's whole values, as the editor shows them.
    void scalePoints(const coreParameterInfo& info)
    {
        // The text is asked for by host value, spread evenly over 0 to 1, while the port counts
        // whole numbers from the minimum. With a minimum of 0 and a stepCount of 4, step 1 asks
        // for the text of 0.25 and is written as rdf:value 1. The bound is inclusive because
        // stepCount steps join stepCount + 1 values.
        for (int step = 0; step <= info.stepCount; ++step) {
            char name[64] = {};
            facts.valueText(info.index, static_cast<float>(step) / static_cast<float>(info.stepCount), name,
                            sizeof name);
            out << "        lv2:scalePoint [ rdfs:label " << quoted(name) << " ; rdf:value "
                << static_cast<int>(info.minimum) + step << " ] ;\n";
        }
    }

    // A control port's value for a host value; records the failure.
    float portValue(const lv2ParameterPort& port, float host, const std::string& what)
    {
        lv2PortValue value;
        if (!presetPortValue(facts, port, lv2HostValue{host}, value))
            error = what + ": no port value gives the stored host value back";
        // After a failure this number still goes into the text, but writeBundleTurtle sees error
        // and writes no file.
        return value.value;
    }

    void parameterPort(uint32_t portIndex, int parameter)
    {
        coreParameterInfo info;
        facts.parameterInfo(parameter, info);
        const lv2ParameterPort port = lv2ParameterPortOf(info);
        // A port in host value units runs from 0 to 1 whatever the parameter's range, so the real
        // range is given in a comment and no unit is declared.
        const bool hostValue = port.unit == lv2PortUnit::HostValue;
        // A new instance starts as a new VST 2.4 instance does: at program 0.
        const float initial = portValue(port, facts.programValue(0, parameter),
                                        std::string("default of ") + info.symbol);
        // Each property ends in a semicolon, which Turtle also accepts before the closing bracket,
        // so optional ones can follow without tracking which is last.
        out << "    [\n        a lv2:InputPort , lv2:ControlPort ;\n"
            << "        lv2:index " << portIndex << " ;\n"
            << "        lv2:symbol \"" << info.symbol << "\" ;\n"
            << "        lv2:name " << quoted(info.name) << " ;\n"
            << "        lv2:minimum " << turtleNumber(hostValue ? 0.0f : info.minimum) << " ;\n"
            << "        lv2:maximum " << turtleNumber(hostValue ? 1.0f : info.maximum) << " ;\n"
            << "        lv2:default " << turtleNumber(initial) << " ;\n";
        if (hostValue)
            out << "        rdfs:comment \"Position across " << info.minimum << " .. " << info.maximum << " "
                << info.units << ", logarithmic\" ;\n";
        else if (std::strcmp(info.units, "Hz") == 0)
            out << "        units:unit units:hz ;\n        lv2:portProperty pprops:logarithmic ;\n";
        else if (std::strcmp(info.units, "dB") == 0)
            out << "        units:unit units:db ;\n";
        if (info.kind == coreParameterKind::Switch)
            out << "        lv2:portProperty lv2:toggled ;\n";
        if (info.kind == coreParameterKind::Choice) {
            out << "        lv2:portProperty lv2:integer , lv2:enumeration ;\n";
            scalePoints(info);
        }
        out << "    ]";
    }

    void port(uint32_t index)
    {
        const lv2PortPlace place = lv2PortAt(index);
        switch (place.role) {
        case lv2PortRole::AudioInput:
            audioPort(index, true);
            return;
        case lv2PortRole::AudioOutput:
            audioPort(index, false);
            return;
        case lv2PortRole::Parameter:
            parameterPort(index, place.item);
            return;
        case lv2PortRole::MidiInput:
            midiPort(index);
            return;
        case lv2PortRole::Meter:
            meterPort(index);
            return;
        case lv2PortRole::Latency:
            latencyPort(index);
            return;
        case lv2PortRole::None:
            return;
        }
    }

    void plugin(const std::string& dspBinary, const std::string& uiBinary)
    {
        out << kPrefixes;
        out << "<" << identity.lv2PluginUri << ">\n"
            << "    a lv2:Plugin , lv2:DistortionPlugin ;\n"
            << "    lv2:binary <" << dspBinary << "> ;\n"
            << "    doap:name " << quoted(identity.name) << " ;\n"
            << "    doap:license <http://usefulinc.com/doap/licenses/unspecified> ;\n"
            << "    lv2:project <" << identity.lv2ProjectUri << "> ;\n"
            << "    lv2:minorVersion " << identity.lv2MinorVersion << " ;\n"
            << "    lv2:microVersion " << identity.lv2MicroVersion << " ;\n"
            << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
            << "    lv2:extensionData <" << identity.lv2LearnUri << "> ;\n"
            << "    ui:ui <" << identity.lv2UiUri << "> ;\n"
            << "    lv2:port\n";
        for (uint32_t index = 0; index < kLv2PortCount; ++index) {
            port(index);
            out << (index + 1 < kLv2PortCount ? " ,\n" : " .\n\n");
        }
        out << "<" << identity.lv2ProjectUri << ">\n    a doap:Project ;\n    doap:name " << quoted(identity.name)
            << " ;\n    doap:maintainer [ a foaf:Person ; foaf:name " << quoted(identity.vendor) << " ] .\n\n";
        out << "<" << identity.lv2LearnUri << ">\n    a lv2:ExtensionData ;\n"
            << "    rdfs:comment \"MIDI learn and the live parameter values, for a UI with instance access\" .\n\n";
        out << "<" << identity.lv2UiUri << ">\n"
            << "    a ui:X11UI ;\n"
            << "    ui:binary <" << uiBinary << "> ;\n"
            << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
            << "    lv2:optionalFeature ui:resize , ui:touch , urid:map ,\n"
            << "        <http://lv2plug.in/ns/ext/instance-access> , <http://lv2plug.in/ns/ext/data-access> ;\n"
            << "    opts:supportedOption ui:scaleFactor ;\n"
            << "    lv2:extensionData ui:idleInterface ;\n";
        // Asks the host to pass the meter values on to the UI. The loop relies on the meter ports
        // having consecutive indices from kLv2HiMeter.
        for (uint32_t meter = kLv2HiMeter; meter < kLv2HiMeter + kLv2MeterCount; ++meter)
            out << "    ui:portNotification [ ui:plugin <" << identity.lv2PluginUri << "> ; lv2:symbol \""
                << lv2NamedPortAt(meter)->symbol << "\" ; ui:protocol ui:floatProtocol ] ;\n";
        out << "    .\n";
    }

    // The programs store the first programParameterCount parameters; the
    // others keep their values when a preset is chosen.
    void presets()
    {
        out << kPrefixes;
        for (int program = 0; program < facts.programCount(); ++program) {
            char name[64] = {};
            facts.programName(program, name, sizeof name);
            out << "<" << identity.lv2PresetUriPrefix << program << ">\n"
                << "    a pset:Preset ;\n    lv2:appliesTo <" << identity.lv2PluginUri << "> ;\n"
                << "    rdfs:label " << quoted(withoutTrailingBlanks(name)) << " ;\n    lv2:port";
            // A preset finds its ports by symbol, so these must equal the symbols parameterPort
            // writes; both take them from parameterInfo.
            for (int parameter = 0; parameter < facts.programParameterCount(); ++parameter) {
                coreParameterInfo info;
                facts.parameterInfo(parameter, info);
                const float value = portValue(lv2ParameterPortOf(info), facts.programValue(program, parameter),
                                              "program " + std::to_string(program) + " parameter " +
                                                  std::to_string(parameter));
                out << (parameter == 0 ? " " : " ,\n        ") << "[ lv2:symbol \"" << info.symbol << "\" ; pset:value "
                    << turtleNumber(value) << " ]";
            }
            out << " .\n\n";
        }
    }

    // Hosts read the manifest first to find the plug-in, its UI and its presets, and follow
    // seeAlso for the rest. The file names given there must match those writeBundleTurtle writes.
    void manifest(const std::string& dspBinary, const std::string& uiBinary)
    {
        out << kPrefixes;
        out << "<" << identity.lv2PluginUri << ">\n    a lv2:Plugin ;\n    lv2:binary <" << dspBinary
            << "> ;\n    rdfs:seeAlso <tressmor.ttl> .\n\n";
        out << "<" << identity.lv2UiUri << ">\n    a ui:X11UI ;\n    ui:binary <" << uiBinary
            << "> ;\n    rdfs:seeAlso <tressmor.ttl> .\n\n";
        for (int program = 0; program < facts.programCount(); ++program)
            out << "<" << identity.lv2PresetUriPrefix << program << ">\n    a pset:Preset ;\n    lv2:appliesTo <"
                << identity.lv2PluginUri << "> ;\n    rdfs:seeAlso <presets.ttl> .\n\n";
    }
};

bool writeFile(const std::string& path, const std::string& text, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // Closing flushes the buffer, so the check below also catches a write that fails only then. A
    // failed open shows up there too, as the stream stays in its failed state.
    file.close();
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Nine significant digits are enough to give a finite float back exactly: 0.1f prints as
// 0.100000001. A whole number such as 20 comes out of %.9g without a point and becomes 20.0, since
// Turtle would otherwise read it as an integer.
std::string turtleNumber(float value)
{
    char text[48] = {};
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string number = text;
    if (number.find_first_of(".e") == std::string::npos)
        number += ".0";
    return number;
}

// Tries the direct conversion first and searches only when that does not come back to host. On
// failure value is left untouched.
bool exactPortValue(const coreEffectFacts& facts, const lv2ParameterPort& port, lv2HostValue host, lv2PortValue& value)
{
    auto hostOf = [&](float candidate) { return lv2HostFromPort(facts, port, lv2PortValue{candidate}).value; };
    const float guess = lv2PortFromHost(facts, port, host).value;
    if (hostOf(guess) == host.value) {
        value.value = guess;
        return true;
    }
    coreParameterInfo info;
    if (!facts.parameterInfo(port.parameter, info))
        return false;
    // The inverse rises with the port value: halve the interval of floats to
    // the first one at or above host, then look at its neighbours.
    int64_t low = orderedKey(info.minimum);
    int64_t high = orderedKey(info.maximum);
    // With keys 0 to 8 and host first reached at 5, the middles are 4, 6 and 5: 4 is too low and
    // moves low to 5, then 6 and 5 pull high down to 5. The middle is always below high, so the
    // interval shrinks each time. If no value reaches host, low ends at the maximum.
    while (low < high) {
        const int64_t middle = low + (high - low) / 2;
        if (hostOf(fromOrderedKey(middle)) < host.value)
            low = middle + 1;
        else
            high = middle;
    }
    // Rounding in the conversion can upset the strict order of close floats, so the match may lie
    // beside the point found. The lowest match within 64 floats on either side wins.
    for (int64_t key = low - 64; key <= low + 64; ++key) {
        if (hostOf(fromOrderedKey(key)) == host.value) {
            value.value = fromOrderedKey(key);
            return true;
        }
    }
    return false;
}

// A host value port carries the number unchanged, a continuous one needs the search, and other
// kinds take the direct conversion. Only the search can fail.
bool presetPortValue(const coreEffectFacts& facts, const lv2ParameterPort& port, lv2HostValue host, lv2PortValue& value)
{
    if (port.unit == lv2PortUnit::HostValue) {
        value.value = host.value;
        return true;
    }
    if (port.kind == coreParameterKind::Continuous)
        return exactPortValue(facts, port, host, value);
    value = lv2PortFromHost(facts, port, host);
    return true;
}

bool writeBundleTurtle(const coreEffectFacts& facts, const coreIdentity& identity, const std::string& folder,
                       const std::string& dspBinary, const std::string& uiBinary, std::string& error)
{
    // All text is made before anything is written, so a value that cannot be converted leaves
    // files already in the folder as they were.
    Writer plugin{facts, identity, {}, {}};
    plugin.plugin(dspBinary, uiBinary);
    Writer presets{facts, identity, {}, {}};
    presets.presets();
    Writer manifest{facts, identity, {}, {}};
    manifest.manifest(dspBinary, uiBinary);
    // The manifest is left out because it holds no converted values and so cannot set an error.
    for (const Writer* writer : {&plugin, &presets}) {
        if (!writer->error.empty()) {
            error = writer->error;
            return false;
        }
    }
    // The chain stops at the first file that fails and keeps its message; files written before it
    // stay on disk.
    return writeFile(folder + "/tressmor.ttl", plugin.out.str(), error) &&
           writeFile(folder + "/presets.ttl", presets.out.str(), error) &&
           writeFile(folder + "/manifest.ttl", manifest.out.str(), error);
}
