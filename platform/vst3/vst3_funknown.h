// The VST3 binary interface, as a Linux host sees it: the base of every
// interface (FUnknown), its 16-byte interface ids, the result codes, the
// string and number types and the byte stream (IBStream). Declared here from
// the interface's public description; every other vst3_i*.h builds on this.
//
// Layout rules the declarations rely on: each interface is a class of pure
// virtual functions in the documented order and nothing else (no virtual
// destructor, which would add vtable slots), so its vtable is the one a host
// compiled against the same description calls; structs use natural alignment.
// On Linux an interface id's four 32-bit words are stored big-endian, one
// after the other, and results are small non-negative numbers (not the
// Windows COM codes).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vst3 {

using int8 = int8_t;
using uint8 = uint8_t;
using int16 = int16_t;
using uint16 = uint16_t;
using int32 = int32_t;
using uint32 = uint32_t;
using int64 = int64_t;
using uint64 = uint64_t;
using tresult = int32_t;
using TBool = uint8_t;
using char8 = char;
using char16 = char16_t;
using TChar = char16;
using String128 = char16[128];
using FIDString = const char8*;
using CString = const char8*;
using TUID = char[16];

// Results (Linux).
constexpr tresult kNoInterface = -1;
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = 0;
constexpr tresult kResultFalse = 1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;

// An interface or class id: four words, each written most significant byte first.
struct Uid {
    char bytes[16];

    bool matches(const char* other) const { return other != nullptr && std::memcmp(bytes, other, 16) == 0; }
};

constexpr Uid makeUid(uint32 a, uint32 b, uint32 c, uint32 d)
{
    const uint32 words[4] = {a, b, c, d};
    Uid uid{};
    for (int word = 0; word < 4; ++word)
        for (int byte = 0; byte < 4; ++byte)
            uid.bytes[word * 4 + byte] = static_cast<char>((words[word] >> (24 - 8 * byte)) & 0xFF);
    return uid;
}

class FUnknown {
public:
    static constexpr Uid iid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
    virtual tresult queryInterface(const TUID iid, void** object) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
};

class IPluginBase : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
};

class IBStream : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B);
    enum SeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 position, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* position) = 0;
};

class IHostApplication : public FUnknown {
public:
    static constexpr Uid iid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID iid, void** object) = 0;
};

// Asks `unknown` for interface I; null when it has none. The caller owns the
// reference it gets.
template <class I>
I* queryAs(FUnknown* unknown)
{
    void* object = nullptr;
    if (unknown == nullptr || unknown->queryInterface(I::iid.bytes, &object) != kResultOk)
        return nullptr;
    return static_cast<I*>(object);
}

}  // namespace vst3
