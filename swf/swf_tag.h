// SWF tag type codes: the high 10 bits of a tag header. Only the codes this program reads or
// writes are named; the gaps are other tags, skipped by their length.
#pragma once

#include <cstdint>

namespace tovarel {

enum class SwfTag : std::uint16_t {
    End = 0,
    ShowFrame = 1,
    // 2, 3: shapes
    PlaceObject = 4,
    RemoveObject = 5,
    // 6 to 8: JPEG, buttons, JPEG tables
    SetBackgroundColor = 9,
    // 10, 11: fonts, text
    DoAction = 12,
    // 13
    DefineSound = 14,
    StartSound = 15,
    // 16, 17
    SoundStreamHead = 18,
    SoundStreamBlock = 19,
    // 20 to 25
    PlaceObject2 = 26,
    // 27
    RemoveObject2 = 28,
    // 29 to 38
    DefineSprite = 39,
    // 40 to 42
    FrameLabel = 43,
    // 44
    SoundStreamHead2 = 45,
    // 46 to 55
    ExportAssets = 56,
    // 57, 58
    DoInitAction = 59,
    // 60 to 69
    PlaceObject3 = 70,
    // 71
    DoAbcPlain = 72, // ABC data alone, as early tools wrote it
    // 73 to 75
    SymbolClass = 76,
    // 77 to 81
    DoAbc = 82, // flags, a name, ABC data
    // 83 to 88
    StartSound2 = 89,
};

// Tag headers: 16 bits, type << 6 | length; a length field of 63 means a 32-bit length follows.
inline constexpr unsigned kSwfTagLengthBits = 6;
inline constexpr std::uint16_t kSwfTagShortLengthMask = 0x3F;
inline constexpr std::uint16_t kSwfTagLongLength = 0x3F;

} // namespace tovarel
