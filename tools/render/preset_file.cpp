/*
 * Turns a plug-in's programs and banks into big-endian preset bytes and back, and moves such bytes
 * to and from disk. Every length follows from the parameter count in the identity, so the decoders
 * can work out the exact size a file must have. A bank is a header followed by complete program
 * records, which the same record routines write and read. The decoders fill local objects and hand
 * them over only at the end, so a refusal leaves the caller's object alone and gives a reason.
 */
#include "preset_file.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "output_target.h"

namespace {

// The first character goes into the top byte, so writing the number big-endian puts the text in
// the file in reading order: "CcnK" becomes 0x43636E4B. The unsigned char casts keep a negative
// char from spreading its sign over the other bytes.
constexpr int32_t fourCC(const char (&text)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(text[3])));
}

constexpr int32_t kChunkMagic = fourCC("CcnK");
constexpr int32_t kProgramMagic = fourCC("FxCk");
constexpr int32_t kBankMagic = fourCC("FxBk");
// The two chunk kinds are known only to be refused by name; the encoders write neither.
constexpr int32_t kProgramChunkMagic = fourCC("FPCh");
constexpr int32_t kBankChunkMagic = fourCC("FBCh");

constexpr size_t kNameBytes = 28;
// magic, size, kind, format version, id, plug-in version, count
constexpr size_t kHeaderBytes = 7 * 4;
constexpr size_t kBankReservedBytes = 128;  // version 2 takes the current program from it
constexpr size_t kSizeFieldsBytes = 8;      // the magic and size, which the size does not count
constexpr int32_t kProgramFormatVersion = 1;
constexpr int32_t kBankFormatVersion = 2;

// With 10 parameters this is 28 + 28 + 40 = 96 bytes, of which the size field counts 88. Writer
// and reader both depend on this sum, so a change of layout has to reach all three.
size_t programBytes(int parameterCount)
{
    return kHeaderBytes + kNameBytes + 4 * static_cast<size_t>(parameterCount);
}

class ByteWriter {
public:
    void word(int32_t value)
    {
        uint32_t bits = static_cast<uint32_t>(value);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(bits >> shift));
    }
    // The bit pattern is copied rather than the number converted, so 1.0f is stored as 3F 80 00
    // 00.
    void real(float value)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &value, sizeof(bits));
        word(static_cast<int32_t>(bits));
    }
    // Writes exactly width bytes whatever the name's length: a 40-byte name in a 28-byte field
    // keeps 27 bytes and one zero. The cut counts bytes, not characters. A width of 0 is not
    // allowed, since width - 1 would wrap around.
    void text(const std::string& name, size_t width)
    {
        // Always terminated, the rest zero.
        size_t kept = std::min(name.size(), width - 1);
        bytes.insert(bytes.end(), name.begin(), name.begin() + static_cast<long>(kept));
        bytes.insert(bytes.end(), width - kept, 0);
    }
    void zeros(size_t count) { bytes.insert(bytes.end(), count, 0); }

    PresetBytes bytes;
};

// Reads check no bounds, so callers compare sizes first. The bytes are held by reference and must
// outlive the reader.
class ByteReader {
public:
    ByteReader(const PresetBytes& data, size_t start) : bytes(data), at(start) {}
    int32_t word()
    {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | bytes[at++];
        return static_cast<int32_t>(value);
    }
    float real()
    {
        uint32_t bits = static_cast<uint32_t>(word());
        float value = 0.0f;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // strnlen stops at the field's end, so a name that fills it without a terminator is still read
    // within bounds. The position moves by the whole width either way.
    std::string text(size_t width)
    {
        const char* start = reinterpret_cast<const char*>(bytes.data() + at);
        at += width;
        return std::string(start, strnlen(start, width));
    }
    void skip(size_t count) { at += count; }
    size_t position() const { return at; }

private:
    const PresetBytes& bytes;
    size_t at;
};

struct KindName {
    int32_t magic;
    const char* what;
};
constexpr KindName kKinds[] = {
    {kProgramMagic, "a program file (\"FxCk\")"},
    {kBankMagic, "a bank file (\"FxBk\")"},
    {kProgramChunkMagic, "an opaque-chunk program file (\"FPCh\")"},
    {kBankChunkMagic, "an opaque-chunk bank file (\"FBCh\")"},
};

std::string kindText(int32_t magic)
{
    for (const KindName& kind : kKinds)
        if (kind.magic == magic)
            return kind.what;
    return "of unknown kind " + uniqueIdText(magic);
}

std::string countText(long count, const char* singular)
{
    return std::to_string(count) + " " + singular + (count == 1 ? "" : "s");
}

// The record's length depends on the identity's count alone: missing values are written as 0 and
// surplus ones dropped. That keeps the size field, and the offsets of later records in a bank,
// right.
void writeProgram(ByteWriter& out, const PresetIdentity& identity, const PresetProgram& program)
{
    out.word(kChunkMagic);
    out.word(static_cast<int32_t>(programBytes(identity.parameterCount) - kSizeFieldsBytes));
    out.word(kProgramMagic);
    out.word(kProgramFormatVersion);
    out.word(identity.uniqueId);
    out.word(identity.version);
    out.word(identity.parameterCount);
    out.text(program.name, kNameBytes);
    for (int i = 0; i < identity.parameterCount; ++i)
        out.real(i < static_cast<int>(program.values.size()) ? program.values[i] : 0.0f);
}

// The outer fields every file starts with: "CcnK", a size that matches the
// bytes there are, the kind wanted, and this plug-in's id.
bool checkEnvelope(const PresetBytes& bytes, size_t start, size_t end, int32_t wantedMagic,
                   const PresetIdentity& identity, std::string& reason)
{
    // Has to precede the reads below, and also keeps the later subtraction of the 8 size bytes
    // from wrapping.
    if (end - start < kHeaderBytes) {
        reason = "is truncated: " + countText(static_cast<long>(end - start), "byte") + ", shorter than its header";
        return false;
    }
    ByteReader in(bytes, start);
    if (in.word() != kChunkMagic) {
        reason = "is not a VST preset file (it does not start with \"CcnK\")";
        return false;
    }
    int64_t declared = static_cast<uint32_t>(in.word());
    int32_t magic = in.word();
    if (magic != wantedMagic) {
        reason = "is " + kindText(magic) + ", not " + kindText(wantedMagic);
        if (magic == kProgramChunkMagic || magic == kBankChunkMagic)
            reason += "; this plug-in keeps no chunks, so such a file is not for it";
        return false;
    }
    in.word();  // format version, checked by the caller
    int32_t id = in.word();
    if (id != identity.uniqueId) {
        reason = "is for another plug-in (unique id " + uniqueIdText(id) + "; this one is " +
                 uniqueIdText(identity.uniqueId) + ")";
        return false;
    }
    int64_t actual = static_cast<int64_t>(end - start - kSizeFieldsBytes);
    // Only a size beyond the bytes present is refused here; the callers compare it with the exact
    // layout. A 96-byte record that declares 100 is reported as announcing 108 bytes where there
    // are 96.
    if (declared > actual) {
        reason = "is truncated: its header announces " + std::to_string(declared + 8) + " bytes, there are " +
                 std::to_string(actual + 8);
        return false;
    }
    return true;
}

bool checkValues(const std::vector<float>& values, const std::string& where, std::string& reason)
{
    // Written as a negation so that NaN, for which both comparisons are false, is refused too.
    for (size_t i = 0; i < values.size(); ++i)
        if (!(values[i] >= 0.0f && values[i] <= 1.0f)) {
            char shown[32];
            snprintf(shown, sizeof(shown), "%g", static_cast<double>(values[i]));
            reason = "is corrupt: parameter " + std::to_string(i) + where + " is " + shown +
                     ", outside the host range 0..1";
            return false;
        }
    return true;
}

// One "FxCk" record occupying exactly bytes[start, end).
bool readProgram(const PresetBytes& bytes, size_t start, size_t end, const PresetIdentity& identity,
                 const std::string& where, PresetProgram& program, std::string& reason)
{
    if (!checkEnvelope(bytes, start, end, kProgramMagic, identity, reason))
        return false;
    // A second pass over words checkEnvelope has already judged. The last skip passes the id and
    // the plug-in version; the version is not compared, so a file from another version with the
    // same shape is accepted.
    ByteReader in(bytes, start + 4);
    int64_t declared = static_cast<uint32_t>(in.word());
    in.skip(4);
    int32_t formatVersion = in.word();
    in.skip(8);
    int32_t count = in.word();
    if (formatVersion != kProgramFormatVersion) {
        reason = "has program format version " + std::to_string(formatVersion) + " (known: 1)";
        return false;
    }
    // Comes before any size is worked out, so a negative or huge count from the file does not
    // reach programBytes.
    if (count != identity.parameterCount) {
        reason = "holds " + countText(count, "parameter") + where + "; the plug-in has " +
                 std::to_string(identity.parameterCount);
        return false;
    }
    size_t expected = programBytes(count);
    if (end - start < expected) {
        reason = "is truncated" + where + ": " + countText(static_cast<long>(end - start), "byte") + " where " +
                 std::to_string(count) + " parameters take " + std::to_string(expected);
        return false;
    }
    if (end - start > expected || declared != static_cast<int64_t>(expected - kSizeFieldsBytes)) {
        reason = "is corrupt" + where + ": its size does not match its " + countText(count, "parameter");
        return false;
    }
    PresetProgram decoded;
    decoded.name = in.text(kNameBytes);
    for (int i = 0; i < count; ++i)
        decoded.values.push_back(in.real());
    if (!checkValues(decoded.values, where, reason))
        return false;
    program = std::move(decoded);
    return true;
}

}  // namespace

// The first unprintable byte turns the whole id into its signed decimal number: 0x43636E4B gives
// 'CcnK', 1 gives "1". A byte with its top bit set fails whether char is signed or not, being
// either below 0x20 or above 0x7E.
std::string uniqueIdText(int32_t id)
{
    uint32_t bits = static_cast<uint32_t>(id);
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        char c = static_cast<char>((bits >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(id);
        text += c;
    }
    return "'" + text + "'";
}

PresetBytes encodeProgramFile(const PresetIdentity& identity, const PresetProgram& program)
{
    ByteWriter out;
    writeProgram(out, identity, program);
    // A plain return would copy the buffer, because a member of a local object is not moved
    // implicitly.
    return std::move(out.bytes);
}

PresetBytes encodeBankFile(const PresetIdentity& identity, const PresetBank& bank)
{
    int count = static_cast<int>(bank.programs.size());
    size_t total = kHeaderBytes + kBankReservedBytes +
                   static_cast<size_t>(count) * programBytes(identity.parameterCount);
    ByteWriter out;
    out.word(kChunkMagic);
    out.word(static_cast<int32_t>(total - kSizeFieldsBytes));
    out.word(kBankMagic);
    out.word(kBankFormatVersion);
    out.word(identity.uniqueId);
    out.word(identity.version);
    out.word(count);
    out.word(bank.currentProgram);
    // The current program took the first 4 of the 128 reserved bytes; 124 zeros bring the first
    // record to offset 156, where decodeBankFile expects it.
    out.zeros(kBankReservedBytes - 4);
    for (const PresetProgram& program : bank.programs)
        writeProgram(out, identity, program);
    return std::move(out.bytes);
}

bool decodeProgramFile(const PresetBytes& bytes, const PresetIdentity& identity, PresetProgram& program,
                       std::string& reason)
{
    return readProgram(bytes, 0, bytes.size(), identity, "", program, reason);
}

bool decodeBankFile(const PresetBytes& bytes, const PresetIdentity& identity, PresetBank& bank, std::string& reason)
{
    if (!checkEnvelope(bytes, 0, bytes.size(), kBankMagic, identity, reason))
        return false;
    ByteReader in(bytes, 4);
    int64_t declared = static_cast<uint32_t>(in.word());
    in.skip(4);
    int32_t formatVersion = in.word();
    in.skip(8);
    int32_t count = in.word();
    if (formatVersion != 1 && formatVersion != kBankFormatVersion) {
        reason = "has bank format version " + std::to_string(formatVersion) + " (known: 1 and 2)";
        return false;
    }
    if (count != identity.programCount) {
        reason = "holds " + countText(count, "program") + "; the plug-in has " + std::to_string(identity.programCount);
        return false;
    }
    size_t recordBytes = programBytes(identity.parameterCount);
    size_t expected = kHeaderBytes + kBankReservedBytes + static_cast<size_t>(count) * recordBytes;
    // The envelope check vouched for 28 bytes only, and the current program lies just past them.
    if (bytes.size() < kHeaderBytes + kBankReservedBytes) {
        reason = "is truncated: " + countText(static_cast<long>(bytes.size()), "byte") + ", shorter than a bank header";
        return false;
    }
    PresetBank decoded;
    decoded.currentProgram = formatVersion >= 2 ? in.word() : 0;
    if (decoded.currentProgram < 0 || decoded.currentProgram >= count) {
        reason = "is corrupt: its current program " + std::to_string(decoded.currentProgram) + " is not one of its " +
                 std::to_string(count);
        return false;
    }
    size_t start = kHeaderBytes + kBankReservedBytes;
    for (int i = 0; i < count; ++i, start += recordBytes) {
        std::string where = " in program " + std::to_string(i);
        // Tested before readProgram gets the range, whose reads would otherwise run past the end.
        // With 10 parameters, program 2 takes bytes 348 up to 444.
        if (bytes.size() < start + recordBytes) {
            reason = "is truncated: it ends" + where + " of " + std::to_string(count);
            return false;
        }
        PresetProgram program;
        if (!readProgram(bytes, start, start + recordBytes, identity, where, program, reason))
            return false;
        decoded.programs.push_back(std::move(program));
    }
    // All records fit by now; this catches bytes left after the last one and a size field that is
    // too small.
    if (bytes.size() != expected || declared != static_cast<int64_t>(expected - kSizeFieldsBytes)) {
        reason = "is corrupt: its size does not match its " + countText(count, "program");
        return false;
    }
    bank = std::move(decoded);
    return true;
}

bool readPresetBytes(const std::string& path, PresetBytes& bytes, std::string& error)
{
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path + ": " + strerror(errno);
        return false;
    }
    PresetBytes data;
    unsigned char chunk[4096];
    size_t got = 0;
    // fread gives 0 both at the end and on an error, so ferror decides which it was, and has to be
    // asked before the file is closed.
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        data.insert(data.end(), chunk, chunk + got);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        error = "cannot read " + path + ": a read error";
        return false;
    }
    bytes = std::move(data);
    return true;
}

bool writePresetBytes(const std::string& path, const PresetBytes& bytes, std::string& error)
{
    OutputTarget target;
    if (!target.open(path, error))
        return false;
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop continues from where it stopped and
    // repeats a call that a signal interrupted. Only commit, after the last byte, completes the
    // output.
    while (written < bytes.size()) {
        ssize_t n = write(target.descriptor(), bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = "cannot write " + path + ": " + strerror(errno);
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return target.commit(error);
}
