// What reaches tressmor-render and how it comes back: any format on a pipe,
// Ogg files, AIFF-C kept as AIFF-C, render state files with a byte order
// mark, and outputs that are the same bytes every time.
#include "render_tool_fixture.h"

namespace {

class RenderInputs : public ToolInScratch {
protected:
    ToolRun toolReading(const std::string& input, std::vector<std::string> arguments)
    {
        arguments.insert(arguments.end(), {"--plugin", TRESSMOR_PLUGIN_PATH});
        ToolWiring wiring;
        wiring.input = input;
        return runTool(arguments, {"XDG_CONFIG_HOME=" + at("config")}, wiring);
    }
    // A FIFO fed by a writer process, so that the tool reads a real pipe.
    std::string piped(const std::string& file)
    {
        std::string fifo = at("pipe-" + std::to_string(pipes++));
        if (mkfifo(fifo.c_str(), 0600) != 0)
            return "";
        if (fork() == 0) {
            std::string bytes = fileText(file);
            int out = open(fifo.c_str(), O_WRONLY);
            for (size_t at = 0; out >= 0 && at < bytes.size();) {
                ssize_t n = write(out, bytes.data() + at, std::min<size_t>(4096, bytes.size() - at));
                if (n <= 0)
                    break;
                at += static_cast<size_t>(n);
            }
            _exit(0);
        }
        return fifo;
    }
    int pipes = 0;
};

struct FormatCase {
    const char* name;
    int format;
};

// Every format that libsndfile must seek in, read from a pipe, renders as the
// same file named on the command line does, in the same format.
TEST_F(RenderInputs, AnyFormatFromAPipeRendersAsFromTheFile)
{
    const FormatCase cases[] = {{"in.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
                                {"in.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                {"in.opus", SF_FORMAT_OGG | SF_FORMAT_OPUS},
                                {"in.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE},
                                {"in.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24}};
    for (const FormatCase& c : cases) {
        std::string name = c.name;
        ASSERT_TRUE(writeSound(at(name), testSignal(2, 48000.0f, 0.4), 48000, c.format)) << name;
        ToolRun direct = tool({at(name), at("direct-" + name)});
        ASSERT_EQ(direct.exitCode, 0) << name << ": " << direct.err;
        ToolRun run = toolReading(piped(at(name)), {"-", at("piped-" + name)});
        ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
        EXPECT_TRUE(sameSound(at("direct-" + name), at("piped-" + name))) << name;
        SoundFile written;
        ASSERT_TRUE(readSound(at("piped-" + name), written));
        EXPECT_EQ(written.info.format, c.format) << name;
    }
}

// AIFF-C in every encoding libsndfile writes stays AIFF-C ("AIFC" form) with that encoding.
TEST_F(RenderInputs, AnAiffCInputComesOutAsAiffC)
{
    const FormatCase cases[] = {{"big.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_BIG},
                                {"sowt.aifc", SF_FORMAT_AIFF | SF_FORMAT_PCM_16 | SF_ENDIAN_LITTLE},
                                {"float.aifc", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
                                {"ulaw.aifc", SF_FORMAT_AIFF | SF_FORMAT_ULAW}};
    for (const FormatCase& c : cases) {
        std::string name = c.name;
        ASSERT_TRUE(writeSound(at(name), testSignal(1, 44100.0f, 0.2), 44100, c.format)) << name;
        ASSERT_EQ(fileText(at(name)).substr(8, 4), "AIFC") << name;
        ToolRun run = tool({at(name), at("out-" + name)});
        ASSERT_EQ(run.exitCode, 0) << name << ": " << run.err;
        EXPECT_EQ(fileText(at("out-" + name)).substr(8, 4), "AIFC") << name;
        SoundFile written;
        ASSERT_TRUE(readSound(at("out-" + name), written));
        EXPECT_EQ(written.info.format, c.format) << name;
    }
}

// Folders of Ogg files are rendered with --recursive like any other sound files.
TEST_F(RenderInputs, RecursiveTakesOggFiles)
{
    std::filesystem::create_directories(at("in"));
    ASSERT_TRUE(writeSound(at("in/a.ogg"), testSignal(2, 44100.0f, 0.3), 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS));
    ASSERT_TRUE(writeSound(at("in/b.opus"), testSignal(1, 48000.0f, 0.3), 48000, SF_FORMAT_OGG | SF_FORMAT_OPUS));
    ToolRun run = tool({at("in"), "--recursive", "--out-dir", at("out")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("2 files: 2 rendered"), std::string::npos) << run.out;
    EXPECT_TRUE(std::filesystem::exists(at("out/a.ogg")));
    EXPECT_TRUE(std::filesystem::exists(at("out/b.opus")));
}

// Two renders of one input are the same bytes in every output format,
// 32-bit float WAV included (no time of writing in the file).
TEST_F(RenderInputs, TwoRendersAreTheSameBytes)
{
    ASSERT_TRUE(writeSound(at("in.wav"), testSignal(2, 44100.0f, 0.3), 44100, SF_FORMAT_WAV | SF_FORMAT_PCM_16));
    for (std::vector<std::string> extra : {std::vector<std::string>{"--float"}, std::vector<std::string>{}}) {
        for (const char* name : {"one.wav", "two.wav"}) {
            std::vector<std::string> command = {at("in.wav"), at(name), "--program", "Warp Factor"};
            command.insert(command.end(), extra.begin(), extra.end());
            ToolRun run = tool(command);
            ASSERT_EQ(run.exitCode, 0) << run.err;
            if (std::string(name) == "one.wav")
                sleep(1);  // a time stamp, were there one, would differ
        }
        EXPECT_TRUE(sameBytes(at("one.wav"), at("two.wav"))) << (extra.empty() ? "16-bit" : "float");
    }
}

// A render state file saved by an editor that puts a byte order mark first
// applies as the same file without it, whatever its first line is.
TEST_F(RenderInputs, ARenderStateFileWithAByteOrderMarkApplies)
{
    for (const char* first : {"# my state\n", "\n", "Lo XOver=500 Hz\n"}) {
        std::ofstream(at("state.txt"), std::ios::binary) << "\xEF\xBB\xBF" << first << "Mode=Series\n";
        ToolRun run = tool({"--settings", at("state.txt"), "--list-params"});
        ASSERT_EQ(run.exitCode, 0) << first << run.err;
        EXPECT_NE(run.out.find("Series"), std::string::npos) << run.out;
    }
}

}  // namespace
