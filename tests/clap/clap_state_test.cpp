// clap.state: the core's versioned record saved and loaded back exactly,
// through streams that hand over any number of bytes a call; records that are
// short, long, of another version or not ours are refused and leave the
// instance as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "clap_host.h"

using namespace claptest;

namespace {

// Reads back ids 0 to 25 only. Oversampling, id 26, is left out, so tests that must cover it
// compare whole records from saveState as well.
std::vector<double> values(const ClapInstance& instance)
{
    std::vector<double> all;
    for (clap_id id = 0; id < 26; ++id)
        all.push_back(instance.value(id));
    return all;
}

// Overwrites four bytes in place and never grows the record, so at + 4 must not pass its end. The
// copy through memcpy works at any alignment.
void putFloat(std::vector<uint8_t>& record, size_t at, float value)
{
    std::memcpy(record.data() + at, &value, 4);
}

class ClapState : public ::testing::Test {
protected:
    // The three edits on top of program 22 make the saved record differ from the plain factory
    // program, so a load that restored only the program number would be noticed. The instance is
    // never activated here, so flush delivers the events without a process call. 0.25 and 0.125
    // are exact in binary, which lets tests compare with plain equality.
    void SetUp() override
    {
        ASSERT_TRUE(instance.ok());
        ASSERT_TRUE(instance.loadPreset(22));
        InputEvents events;
        events.param(0, 21, 0.25);  // Filter Frequency, a host value
        events.param(0, 9, 0.125);  // Hi Knob 1
        events.param(0, 12, 4.0);   // Hi Engine: Clip
        instance.params()->flush(instance.clap(), events.clapList(), nullptr);
        saved = instance.saveState();
        ASSERT_FALSE(saved.empty());
    }
    // The module is declared before the instance because members are built in order and destroyed
    // in reverse: the instance needs it for its whole life.
    ClapModule module;
    ClapInstance instance{module};
    std::vector<uint8_t> saved;
};

}  // namespace

TEST_F(ClapState, ARecordLoadsBackIntoAnotherInstanceExactly)
{
    // The chunk is the most bytes one read hands over. With 7, reads fall across the four-byte
    // fields: the 16-byte header arrives as 7, 7 and 2 bytes, the last read running on into the
    // first value.
    for (size_t chunk : {size_t{1}, size_t{7}, SIZE_MAX}) {
        SCOPED_TRACE(chunk);
        ClapInstance other(module);
        ASSERT_TRUE(other.ok());
        ASSERT_TRUE(other.loadState(saved, chunk));
        EXPECT_EQ(other.saveState(), saved);
        EXPECT_EQ(values(other), values(instance));
        // Fixed numbers from SetUp, so the test does not rest only on two instances agreeing with
        // each other.
        EXPECT_EQ(other.value(21), 0.25);
        EXPECT_EQ(other.value(12), 4.0);
        // The host hears that values changed; a load is no edit of the user's.
        EXPECT_GE(other.host.log.rescans, 1);
        // Masked, so further rescan flags may be set without failing the test.
        EXPECT_EQ(other.host.log.rescanFlags & CLAP_PARAM_RESCAN_VALUES, CLAP_PARAM_RESCAN_VALUES);
        EXPECT_EQ(other.host.log.dirtyMarks, 0);
    }
}

TEST_F(ClapState, ALoadedRecordTakesEffectWhileActiveToo)
{
    ClapInstance other(module);
    ASSERT_TRUE(other.activate());
    std::vector<float> in(256, 0.1f), outL(256), outR(256);
    other.process(in.data(), in.data(), outL.data(), outR.data(), 256);
    ASSERT_TRUE(other.loadState(saved));
    // A second block runs before the values are read, so old values written back by the audio side
    // would show up here.
    other.process(in.data(), in.data(), outL.data(), outR.data(), 256);
    EXPECT_EQ(values(other), values(instance));
}

// One way to spoil a record: apply edits the copy it is given in place, and name labels the
// failure.
struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> apply;
};

TEST_F(ClapState, DamagedOrForeignRecordsAreRefusedAndChangeNothing)
{
    // The offsets follow the record's layout: magic at 0, version at 4, value count at 8, program
    // at 12, then 27 floats from 16 to 123, and the name's length at 124. Value 3, for example,
    // sits at 16 + 4 * 3 = 28.
    const Damage damages[] = {
        {"empty", [](std::vector<uint8_t>& r) { r.clear(); }},
        {"one byte short", [](std::vector<uint8_t>& r) { r.pop_back(); }},
        {"the header only", [](std::vector<uint8_t>& r) { r.resize(16); }},
        {"one byte more", [](std::vector<uint8_t>& r) { r.push_back('x'); }},
        {"far too long", [](std::vector<uint8_t>& r) { r.resize(100000, 0); }},
        {"another magic", [](std::vector<uint8_t>& r) { r[0] = 'X'; }},
        {"version 3", [](std::vector<uint8_t>& r) { r[4] = 3; }},
        {"28 values", [](std::vector<uint8_t>& r) { r[8] = 28; }},
        {"program 64", [](std::vector<uint8_t>& r) { r[12] = 64; }},
        {"a value above 1", [](std::vector<uint8_t>& r) { putFloat(r, 16 + 4 * 3, 1.5f); }},
        {"a negative value", [](std::vector<uint8_t>& r) { putFloat(r, 16, -0.01f); }},
        {"a NaN value", [](std::vector<uint8_t>& r) { putFloat(r, 20, std::numeric_limits<float>::quiet_NaN()); }},
        {"a name longer than its length", [](std::vector<uint8_t>& r) { r[16 + 4 * 27] -= 1; }},
        {"a terminator inside the name", [](std::vector<uint8_t>& r) { r[16 + 4 * 27 + 2] = 0; }},
        {"another effect's text",
         [](std::vector<uint8_t>& r) {
             const std::string text = "<?xml version=\"1.0\"?><state/>";
             r.assign(text.begin(), text.end());
         }},
    };
    ClapInstance target(module);
    ASSERT_TRUE(target.ok());
    // Program 5 differs from the saved record's 22, so a load that was wrongly accepted, even in
    // part, changes the state compared below.
    ASSERT_TRUE(target.loadPreset(5));
    const std::vector<uint8_t> before = target.saveState();
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.name);
        // Each case starts from a fresh copy, so exactly one kind of damage is tested at a time.
        std::vector<uint8_t> record = saved;
        damage.apply(record);
        EXPECT_FALSE(target.loadState(record));
        EXPECT_EQ(target.saveState(), before);
    }
}

TEST_F(ClapState, StreamsThatFailAreAnsweredWithFalse)
{
    clap_istream failing{nullptr, [](const clap_istream*, void*, uint64_t) -> int64_t { return -1; }};
    const std::vector<uint8_t> before = instance.saveState();
    EXPECT_FALSE(instance.state()->load(instance.clap(), &failing));
    // A stream that claims more bytes than it was asked for is not believed.
    clap_istream boasting{
        nullptr, [](const clap_istream*, void*, uint64_t size) -> int64_t { return static_cast<int64_t>(size) + 10; }};
    EXPECT_FALSE(instance.state()->load(instance.clap(), &boasting));
    EXPECT_EQ(instance.saveState(), before);
    clap_ostream full{nullptr, [](const clap_ostream*, const void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE(instance.state()->save(instance.clap(), &full));
    // Zero bytes taken is no progress; a save that simply tried again would never return.
    clap_ostream stuck{nullptr, [](const clap_ostream*, const void*, uint64_t) -> int64_t { return 0; }};
    EXPECT_FALSE(instance.state()->save(instance.clap(), &stuck));
    EXPECT_FALSE(instance.state()->save(instance.clap(), nullptr));
    EXPECT_FALSE(instance.state()->load(instance.clap(), nullptr));
    // One byte a call is still a whole record.
    std::vector<uint8_t> written;
    // Takes only the first byte offered and reports 1, so the writer must advance by the returned
    // count. Skipping or repeating a byte would make the result differ from the record saved
    // before.
    clap_ostream dribbling{&written, [](const clap_ostream* s, const void* data, uint64_t) -> int64_t {
                               static_cast<std::vector<uint8_t>*>(s->ctx)->push_back(
                                   *static_cast<const uint8_t*>(data));
                               return 1;
                           }};
    ASSERT_TRUE(instance.state()->save(instance.clap(), &dribbling));
    EXPECT_EQ(written, before);
}
