/*
 * Turns the command line of tressmor-render into a filled RenderOptions and one of three outcomes.
 * describe() ties each option name to a field of the struct, and CLI11 writes the fields while it
 * parses. parseRenderOptions() then sorts the named files into a single IN OUT pair or a batch,
 * which can't be done sooner because --out-dir may stand anywhere on the line. Help goes to
 * standard output and errors to standard error, so the caller has nothing left to print.
 */
#include "render_options.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "typed_value.h"

namespace {

// CLI11's own range check prints its bounds as "8000.000000"; this one writes them as people do.
CLI::Validator within(double low, double high, const std::string& unit)
{
    std::string bounds = humanNumber(low) + " to " + humanNumber(high) + (unit.empty() ? "" : " " + unit);
    // CLI11 reads the returned string as the verdict: empty accepts the text, anything else is the
    // error message. The lambda holds copies of the bounds because it runs during parsing, long
    // after this call has returned. The second argument is the description CLI11 shows for the
    // check in the help.
    return CLI::Validator(
        [low, high, bounds](std::string& text) -> std::string {
            double value = 0.0;
            // Both ends are allowed. The range test is negated as a whole so that "nan" is
            // refused: every comparison with NaN is false, so "value < low || value > high" would
            // let it through.
            if (!CLI::detail::lexical_cast(text, value) || !(value >= low && value <= high))
                return "takes " + bounds + ", not " + text;
            return std::string();
        },
        bounds);
}

// Adjacent literals join with nothing between them, so each line needs its own \n.
constexpr const char* kDescription =
    "Processes a WAV, AIFF, FLAC or Ogg (Vorbis, Opus) file through the Tressmor plug-in (or any VST 2.4 effect)\n"
    "as a host does, and writes the result in the input's format.\n"
    "  tressmor-render IN OUT [options]\n"
    "  tressmor-render IN... --out-dir DIR [--recursive] [--jobs N] [options]\n"
    "With --oversample the plug-in runs at a multiple of the file's rate: frequencies in Hz stay\n"
    "where they are, but Tressmor's \"Degrade\" engine works in samples, so its character changes.";

// The options are bound by reference, so the struct must outlive the parse. A field whose option
// isn't given keeps the default from RenderOptions.
void describe(CLI::App& app, RenderOptions& options)
{
    // No leading dash makes this positional: every bare argument lands here, in the order given.
    app.add_option("FILES", options.files,
                   "IN OUT: input (WAV, AIFF, FLAC or Ogg, mono or stereo; - reads standard input) and output (in the "
                   "input's format; - writes standard output; a device or FIFO is written into); with --out-dir, "
                   "every name is an input (IN...)")
        ->type_name("IN [OUT]");
    app.add_option("--out-dir", options.outDir,
                   "render every IN into DIR, each output named after its input and in its format")
        ->type_name("DIR");
    // Kept as plain text; the K/N form isn't checked during parsing.
    app.add_option("--shard", options.shard,
                   "--out-dir: render only the K-th (from 1) of N disjoint parts of the batch, for running the N parts "
                   "on N machines (a Slurm array job, GNU parallel over ssh)")
        ->type_name("K/N");
    app.add_flag("--recursive", options.recursive,
                 "--out-dir: take the sound files in folders given as IN, "
                 "mirroring their tree under DIR");
    app.add_flag("--overwrite", options.overwrite,
                 "--out-dir: replace outputs that exist (otherwise they are skipped)");
    // The check sees only text that was typed, so the field's default of 0 (one per core) stands
    // when the option is absent, while an explicit --jobs 0 is refused.
    app.add_option("--jobs", options.jobs, "--out-dir: files rendered at once (default: one per core)")
        ->type_name("N")
        ->check(within(1, 1024, ""));
    app.add_option("--preset", options.presetFile, "load a VST program file into the current program")
        ->type_name("FILE.fxp");
    app.add_option("--bank", options.bankFile, "load a VST bank file (all programs); --program then chooses in it")
        ->type_name("FILE.fxb");
    app.add_option("--settings", options.stateFile,
                   "apply a render state file: PARAM=VALUE lines (the forms --set takes; # starts a comment), in order")
        ->type_name("FILE");
    app.add_option("--save-preset", options.savePreset,
                   "write the current program, after --program, --settings and --set, as a VST program file")
        ->type_name("FILE.fxp");
    app.add_option("--save-bank", options.saveBank, "write every program as a VST bank file")->type_name("FILE.fxb");
    // 1 is accepted too: it is the field's default and leaves the rate as it is.
    app.add_option("--oversample", options.oversample,
                   "run the plug-in at 2, 4 or 8 times the file's rate (soxr, very high quality, linear phase), "
                   "output aligned with the input; frequencies in Hz stay put, but Tressmor's Degrade works in "
                   "samples, so its character changes with the rate")
        ->type_name("2|4|8")
        ->check(CLI::IsMember({1, 2, 4, 8}));
    app.add_option("--demo", options.demoOutput, "render the built-in drum-and-bass loop into OUT (a WAV file)")
        ->type_name("OUT");
    app.add_option("--plugin", options.pluginPath, "the VST 2.4 plug-in to load (default: the installed Tressmor)")
        ->type_name("PATH");
    app.add_option("--program", options.program,
                   "program by name (exact, or case-insensitive when unique; a full name also finds one hosts see cut "
                   "to 24 characters) or number")
        ->type_name("NAME|NUMBER");
    // A vector option would otherwise take every argument that follows, so "--set Mix=1 in.wav
    // out.wav" would swallow both file names. expected(1) limits each use to one value, and
    // TakeAll keeps the values of repeated uses, in order, where more than one would otherwise be
    // an error. The order relative to other options, such as --settings, is not recorded.
    app.add_option("--set", options.settings,
                   "set a parameter (repeatable): PARAM a name or index, VALUE as displayed (\"550 Hz\", \"Series\"), "
                   "with Hz, kHz or k, dB or % (of 0..1), a choice's number, or @ and a host value 0..1")
        ->type_name("PARAM=VALUE")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--midi-cc", options.midiCues, "send MIDI control change CTRL with VALUE at SECONDS (repeatable)")
        ->type_name("CTRL=VALUE@SECONDS")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--block", options.blockSize, "block size in samples (default 512)")
        ->type_name("N")
        ->check(within(1, 65536, "samples"));
    app.add_flag("--float", options.asFloat, "write a 32-bit float WAV file");
    app.add_flag("--dry", options.dry, "--demo: write the loop itself, not through a plug-in (input for other hosts)");
    app.add_flag("--list-programs", options.listPrograms, "list the plug-in's programs and exit");
    app.add_flag("--list-params", options.listParams,
                 "list the parameters (name, current display and unit, host value, what they take) and exit");
    app.add_flag(
        "--as-settings", options.asSettings,
        "--list-params: print the state as a render state file for --settings (exact values as @ host values)");
    app.add_flag("--bench", options.bench,
                 "print the real-time factor of rendering IN (or the demo loop); writes nothing");
    app.add_option("--rounds", options.rounds, "--bench: renders to time (default 5)")
        ->type_name("N")
        ->check(within(1, 1000, ""));
    // One value per use, as with --set, so that IN can follow it.
    app.add_option("--against", options.against,
                   "--bench: time another plug-in on the same audio, in alternation, and give the ratio (repeatable)")
        ->type_name("PATH")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--rate", options.demoRate, "sample rate of the demo loop (default 44100)")
        ->type_name("HZ")
        ->check(within(8000.0, 384000.0, "Hz"));
    app.add_option("--tail", options.tailSeconds,
                   "render SECONDS of silence after the input, for effects that ring on (default 0)")
        ->type_name("SECONDS")
        ->check(within(0.0, 3600.0, "s"));
    app.add_option("--midi-map", options.midiMap,
                   "use this MIDI map file instead of the per-user one, which stays untouched")
        ->type_name("FILE");
}

}  // namespace

// Only on kRun are the options ready to use; after the other outcomes they may be partly filled.
ParseOutcome parseRenderOptions(int argc, char** argv, RenderOptions& options)
{
    CLI::App app(kDescription, "tressmor-render");
    describe(app, options);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so it has to be caught first, or --help would be
        // reported as a failure.
        printf("%s", app.help().c_str());
        return ParseOutcome::kDone;
    } catch (const CLI::ParseError& e) {
        fprintf(stderr, "tressmor-render: %s (see --help)\n", e.what());
        return ParseOutcome::kFailed;
    } catch (...) {
        // For whatever else parse() throws, such as running out of memory, since the callers are
        // built without exceptions.
        fprintf(stderr, "tressmor-render: cannot read the command line\n");
        return ParseOutcome::kFailed;
    }
    // The value alone can't tell "--rate 44100" from no --rate at all, as both leave 44100 in
    // demoRate.
    options.demoRateGiven = app.count("--rate") > 0;
    if (!options.outDir.empty()) {
        // Even two names are both inputs here: "--out-dir d a.wav b.wav" renders a.wav and b.wav,
        // and input and output stay empty.
        options.inputs = options.files;
    } else if (options.files.size() > 2) {
        fprintf(stderr, "tressmor-render: %zu files named; give --out-dir DIR to render several (see --help)\n",
                options.files.size());
        return ParseOutcome::kFailed;
    } else {
        // Fewer than two names is no error at this point, as --demo or --list-programs needs none
        // and --bench writes nothing. A missing name becomes an empty string, which the caller has
        // to handle.
        options.input = options.files.size() > 0 ? options.files[0] : "";
        options.output = options.files.size() > 1 ? options.files[1] : "";
    }
    return ParseOutcome::kRun;
}
