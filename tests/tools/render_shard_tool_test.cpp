// --shard K/N: the N parts of a batch, run apart as N machines would run them,
// render every file exactly once, each byte for byte as the whole batch does.
#include "render_tool_fixture.h"

namespace {

// The parameter is N, the number of parts. The seven names, relative to in/, are the keys by which
// the test counts what the parts rendered.
class RenderShards : public ToolInScratch, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override
    {
        ToolInScratch::SetUp();
        const char* names[] = {"a.wav", "b.flac", "c.wav", "d/e.wav", "d/f.wav", "g.aiff", "h/i/j.wav"};
        for (size_t i = 0; i < std::size(names); ++i) {
            std::string name = names[i];
            std::filesystem::create_directories(std::filesystem::path(at("in/" + name)).parent_path());
            int format = name.ends_with(".flac")   ? SF_FORMAT_FLAC | SF_FORMAT_PCM_24
                         : name.ends_with(".aiff") ? SF_FORMAT_AIFF | SF_FORMAT_PCM_16
                                                   : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
            // Channels alternate and each file is 10 ms longer than the last: a.wav is mono and
            // 0.1 s, b.flac stereo and 0.11 s. A file rendered under another's name would then
            // fail the byte comparison.
            ASSERT_TRUE(writeSound(at("in/" + name), testSignal(1 + static_cast<int>(i % 2), 44100.0f, 0.1 + 0.01 * i),
                                   44100, format));
            files.push_back(name);
        }
    }
    // Paths come back relative to the folder, so a part and the whole batch can be compared by
    // name. Names starting with a dot are left out, and a missing folder makes the iterator throw.
    std::vector<std::string> rendered(const std::string& folder) const
    {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && entry.path().filename().string().front() != '.')
                found.push_back(std::filesystem::relative(entry.path(), folder).string());
        return found;
    }
    std::vector<std::string> files;
};

TEST_P(RenderShards, ThePartsRenderEveryFileOnceAsTheWholeBatchDoes)
{
    const int shards = GetParam();
    const std::vector<std::string> state = {"--program", "Superfuzz Bigmuff", "--jobs", "2"};
    std::vector<std::string> whole = {at("in"), "--recursive", "--out-dir", at("whole")};
    whole.insert(whole.end(), state.begin(), state.end());
    ToolRun all = tool(whole);
    ASSERT_EQ(all.exitCode, 0) << all.err;

    std::map<std::string, int> times;
    for (int k = 1; k <= shards; ++k) {
        std::string part = at("part" + std::to_string(k));
        std::vector<std::string> command = {at("in"), "--recursive", "--out-dir",
                                            part,     "--shard",     std::to_string(k) + "/" + std::to_string(shards)};
        command.insert(command.end(), state.begin(), state.end());
        ToolRun run = tool(command);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // With 10 parts and 7 files at least three parts get no file. Such a part must still exit
        // with 0 and leave its folder behind, since rendered() walks it.
        for (const std::string& name : rendered(part)) {
            ++times[name];
            EXPECT_TRUE(sameBytes(part + "/" + name, at("whole/" + name))) << name << " in part " << k;
        }
    }
    // The size is checked before times[name] is read below, because that lookup adds a zero entry
    // for an absent name.
    ASSERT_EQ(times.size(), files.size());
    for (const std::string& name : files)
        EXPECT_EQ(times[name], 1) << name;
}

INSTANTIATE_TEST_SUITE_P(Parts, RenderShards, ::testing::Values(1, 2, 3, 10),
                         [](const auto& info) { return "Of" + std::to_string(info.param); });

TEST_F(ToolInScratch, AShardIsKOfNFromOne)
{
    // In turn: K below 1, K above N, no slash, N of zero, no numbers, and a second slash.
    for (const char* bad : {"0/3", "4/3", "3", "1/0", "a/b", "1/2/3"}) {
        ToolRun run = tool({at("in.wav"), "--out-dir", at("out"), "--shard", bad});
        EXPECT_EQ(run.exitCode, 2) << bad;
        EXPECT_NE(run.err.find("K/N"), std::string::npos) << bad << ": " << run.err;
    }
    // 1/2 is well formed; it is refused here because the output is one named file and not a
    // folder.
    ToolRun run = tool({at("in.wav"), at("out.wav"), "--shard", "1/2"});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find("--out-dir"), std::string::npos) << run.err;
}

}  // namespace
