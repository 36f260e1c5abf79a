// The sound format and sample-rate codes of SWF sound tags and FLV audio tags.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovarel {

// The 4-bit SoundFormat field. SWF movies use 0 to 6; FLV numbers the same formats the same way
// and adds its own. The gaps are reserved codes.
enum class SoundFormat : std::uint8_t {
    PcmNative = 0,        // uncompressed, platform byte order (little-endian in practice)
    Adpcm = 1,            // SWF ADPCM
    Mp3 = 2,
    PcmLittleEndian = 3,
    Nellymoser16k = 4,    // Nellymoser at 16000 Hz, whatever the rate code says
    Nellymoser8k = 5,     // Nellymoser at 8000 Hz, whatever the rate code says
    Nellymoser = 6,       // Nellymoser at the rate of the rate code
    G711ALaw = 7,
    G711MuLaw = 8,
    // 9: reserved
    Aac = 10,
    Speex = 11,
    // 12, 13: reserved
    Mp38k = 14,
    DeviceSpecific = 15,
};

// The 2-bit SoundRate field: code -> Hz.
inline constexpr std::array<std::uint32_t, 4> kSampleRateOfCode = {
    5512,  // 0 (not 5513 or 5500)
    11025, // 1
    22050, // 2
    44100, // 3
};

// Human-readable name of each 4-bit format code, for listings.
inline constexpr std::array<std::string_view, 16> kSoundFormatNames = {
    "PCM (native byte order)", // 0
    "ADPCM",                   // 1
    "MP3",                     // 2
    "PCM (little-endian)",     // 3
    "Nellymoser 16 kHz",       // 4
    "Nellymoser 8 kHz",        // 5
    "Nellymoser",              // 6
    "G.711 A-law",             // 7
    "G.711 mu-law",            // 8
    "reserved (9)",            // 9
    "AAC",                     // 10
    "Speex",                   // 11
    "reserved (12)",           // 12
    "reserved (13)",           // 13
    "MP3 8 kHz",               // 14
    "device-specific",         // 15
};

// The packed sound-format byte of DefineSound, SoundStreamHead (its second byte) and FLV audio
// tags, most significant bits first: format (4), rate code (2), sample size (1), sound type (1).
struct SoundFormatByte {
    SoundFormat format = SoundFormat::PcmNative;
    std::uint8_t rateCode = 0;
    bool sixteenBit = false;
    bool stereo = false;

    static constexpr SoundFormatByte parse(std::uint8_t byte) {
        return {static_cast<SoundFormat>(byte >> 4), static_cast<std::uint8_t>((byte >> 2) & 3), (byte & 2) != 0,
                (byte & 1) != 0};
    }
};

// The 4-bit code of a format, as files and listings number it.
constexpr std::uint8_t codeOf(SoundFormat format) { return static_cast<std::uint8_t>(format); }

// True for the formats an SWF sound can be extracted from (0 to 8, and 11: Speex).
constexpr bool isSwfSoundFormatHandled(SoundFormat format) {
    return codeOf(format) <= 8 || format == SoundFormat::Speex;
}

// True for G.711 A-law and mu-law: one byte a sample, decoded by the decoding library.
constexpr bool isG711(SoundFormat format) { return format == SoundFormat::G711ALaw || format == SoundFormat::G711MuLaw; }

// True for the formats the decoding library decodes packet by packet: G.711 and Speex.
constexpr bool isPacketCodec(SoundFormat format) { return isG711(format) || format == SoundFormat::Speex; }

// True for the three Nellymoser formats.
constexpr bool isNellymoser(SoundFormat format) { return codeOf(format) >= 4 && codeOf(format) <= 6; }

// Sample rate of an SWF sound: fixed for formats 4 and 5, otherwise from the rate code.
constexpr std::uint32_t swfSampleRate(SoundFormat format, std::uint8_t rateCode) {
    if (format == SoundFormat::Nellymoser16k)
        return 16000;
    if (format == SoundFormat::Nellymoser8k)
        return 8000;
    return kSampleRateOfCode[rateCode & 3];
}

constexpr std::string_view soundFormatName(SoundFormat format) { return kSoundFormatNames[codeOf(format) & 15]; }

// What a sound decodes to (what its WAV file holds; for MP3, what the tag claims until the frames
// tell): Nellymoser is mono 16-bit whatever the flags say, G.711 mono 16-bit at 8 kHz (FLV
// defines it so, and Flash plays SWF G.711 so), Speex mono 16-bit at 16 kHz (wideband, as Flash
// records it); ADPCM and PCM follow the size and type bits, and the rate is the format's
// (Nellymoser 16 and 8 kHz) or the rate code's.
struct DecodedLayout {
    std::uint32_t sampleRate = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t channels = 0;
};
constexpr DecodedLayout decodedLayout(SoundFormatByte header) {
    const std::uint32_t rate = swfSampleRate(header.format, header.rateCode);
    if (isNellymoser(header.format))
        return {rate, 16, 1};
    if (isG711(header.format))
        return {8000, 16, 1};
    if (header.format == SoundFormat::Speex)
        return {16000, 16, 1};
    return {rate, static_cast<std::uint16_t>(header.sixteenBit ? 16 : 8), static_cast<std::uint16_t>(header.stereo ? 2 : 1)};
}

} // namespace tovarel
