// The Info frame a gapless MP3 file starts with.
#include "core/mp3_info_frame.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tovarel {
namespace {

// Every offset below is counted from the frame's first byte up to kHeaderSize; the LAME offsets
// are counted from the start of the extension, which follows the 16 Xing bytes.
constexpr std::size_t kHeaderSize = 4;
constexpr std::uint32_t kFramesFlag = 1, kBytesFlag = 2, kTocFlag = 4, kQualityFlag = 8;
constexpr std::size_t kTocSize = 100;
constexpr std::size_t kXingSize = 16;     // "Info", flags, frames, bytes
constexpr std::size_t kLameSize = 36;     // LAME's extension
constexpr std::size_t kLameTrimAt = 21;   // delay and padding, 12 bits each
constexpr std::size_t kLameLengthAt = 28; // the music's length in bytes
constexpr std::size_t kLameCrcAt = 34;    // CRC-16 of every byte of the frame before it
constexpr char kEncoder[] = "LAME3.100"; // the name decoders look for before they read the trim

// Layer III bitrates in kbps by index, MPEG-1 and MPEG-2/2.5.
constexpr std::array<std::uint16_t, 15> kMpeg1Kbps = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
constexpr std::array<std::uint16_t, 15> kMpeg2Kbps = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};

// Writes `value` big-endian, most significant byte first, as both the Xing and the LAME fields
// hold it; get32 reads it back the same way.
void put32(std::uint8_t* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}
std::uint32_t get32(const std::uint8_t* at) {
    return (std::uint32_t{at[0]} << 24) | (std::uint32_t{at[1]} << 16) | (std::uint32_t{at[2]} << 8) | at[3];
}

// CRC-16 with the polynomial 0x8005, bits reflected (0xA001), as LAME computes it.
std::uint16_t crc16(const std::uint8_t* data, std::size_t size) {
    // Starts from zero and shifts right, so the first byte's low bit is processed first; the
    // result is stored high byte first by mp3InfoFrame.
    std::uint16_t crc = 0;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<std::uint16_t>((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
}

std::uint8_t rateIndexOf(const Mp3FrameHeader& like) {
    // Scales the rate to its MPEG-1 counterpart so one comparison serves every version: 24000 Hz
    // in version 20 becomes 48000 and gives index 1, 16000 becomes 32000 and gives 2, and
    // 44100-based rates give 0.
    const std::uint32_t mpeg1Rate = like.sampleRate << (like.version == 10 ? 0 : like.version == 20 ? 1 : 2);
    return mpeg1Rate == 48000 ? 1 : mpeg1Rate == 32000 ? 2 : 0;
}

} // namespace

std::vector<std::uint8_t> mp3InfoFrame(const Mp3FrameHeader& like, const Mp3InfoFacts& facts) {
    // The Xing tag sits where main data would start; no CRC is written, so nothing comes between
    // the header and the side information.
    const std::size_t xingAt = kHeaderSize + layer3SideInfoSize(like);
    const std::size_t needed = xingAt + kXingSize + kLameSize;
    const auto& kbps = like.version == 10 ? kMpeg1Kbps : kMpeg2Kbps;
    const std::uint32_t samplesPerFrame = like.version == 10 ? 1152 : 576;
    std::size_t index = 1;
    std::size_t length = 0;
    // Takes the lowest bitrate whose frame holds the tags. For example, at 44100 Hz in MPEG-1,
    // index 1 (32 kbps) gives 144 * 32 * 1000 / 44100 = 104 bytes, which is chosen when `needed`
    // is at most 104.
    for (; index < kbps.size(); ++index) {
        length = samplesPerFrame / 8 * kbps[index] * 1000u / like.sampleRate;
        if (length >= needed)
            break;
    }
    std::vector<std::uint8_t> frame(length, 0);
    const unsigned versionBits = like.version == 10 ? 3 : like.version == 20 ? 2 : 0;
    frame[0] = 0xFF;
    frame[1] = static_cast<std::uint8_t>(0xE0 | versionBits << 3 | 1u << 1 | 1u); // Layer III, no CRC
    // The padding bit stays clear, so the frame must be exactly the floored length computed above.
    frame[2] = static_cast<std::uint8_t>(index << 4 | rateIndexOf(like) << 2);
    frame[3] = like.channels == 1 ? 0xC0 : 0x00; // mono, or stereo
    std::uint8_t* xing = frame.data() + xingAt;
    std::memcpy(xing, "Info", 4);
    put32(xing + 4, kFramesFlag | kBytesFlag);
    put32(xing + 8, facts.frames);
    put32(xing + 12, facts.bytes);
    std::uint8_t* lame = xing + kXingSize;
    std::memcpy(lame, kEncoder, sizeof kEncoder - 1);
    // Delay takes the upper 12 bits and padding the lower 12; larger values are clamped to 4095,
    // then written as three big-endian bytes.
    const std::uint32_t trim = (std::min(facts.delay, 4095u) << 12) | std::min(facts.padding, 4095u);
    lame[kLameTrimAt] = static_cast<std::uint8_t>(trim >> 16);
    lame[kLameTrimAt + 1] = static_cast<std::uint8_t>(trim >> 8);
    lame[kLameTrimAt + 2] = static_cast<std::uint8_t>(trim);
    put32(lame + kLameLengthAt, facts.bytes);
    // The CRC covers every byte before its own field, so it must be computed after all other
    // fields are written; a field set afterwards would make it wrong.
    const std::uint16_t crc = crc16(frame.data(), static_cast<std::size_t>(lame + kLameCrcAt - frame.data()));
    lame[kLameCrcAt] = static_cast<std::uint8_t>(crc >> 8);
    lame[kLameCrcAt + 1] = static_cast<std::uint8_t>(crc);
    return frame;
}

std::optional<Mp3InfoFacts> readMp3InfoFrame(const std::uint8_t* data, std::size_t size) {
    const auto header = parseMp3FrameHeader(data, size);
    if (!header || header->layer != 3 || header->frameLength > size)
        return std::nullopt;
    const std::uint8_t* const end = data + header->frameLength;
    // The CRC bit in the second header byte is clear when two CRC bytes follow the header, and
    // they must be skipped to reach the tag.
    const std::uint8_t* at = data + kHeaderSize + ((data[1] & 1) ? 0 : 2) + layer3SideInfoSize(*header);
    // A frame too short for its side information makes `end - at` negative, which this check also
    // rejects.
    if (end - at < 8 || (std::memcmp(at, "Info", 4) != 0 && std::memcmp(at, "Xing", 4) != 0))
        return std::nullopt;
    Mp3InfoFacts facts;
    const std::uint32_t flags = get32(at + 4);
    at += 8;
    // Reads an optional field only when its flag is set; the fields appear in flag order: frames,
    // bytes, TOC, quality. A field that is flagged but cut off fails the whole read, and a null
    // `value` only skips the field.
    const auto field = [&](std::uint32_t flag, std::size_t bytes, std::uint32_t* value) {
        if (!(flags & flag))
            return true;
        if (static_cast<std::size_t>(end - at) < bytes)
            return false;
        if (value)
            *value = get32(at);
        at += bytes;
        return true;
    };
    if (!field(kFramesFlag, 4, &facts.frames) || !field(kBytesFlag, 4, &facts.bytes) || !field(kTocFlag, kTocSize, nullptr) ||
        !field(kQualityFlag, 4, nullptr))
        return std::nullopt;
    // Without a complete LAME extension, hasTrim stays false and delay and padding stay 0. As an
    // example, the trim bytes 0x24 0x02 0x40 give delay 0x240 = 576 and padding 0x240 = 576.
    if (static_cast<std::size_t>(end - at) >= kLameSize && std::memcmp(at, "LAME", 4) == 0) {
        const std::uint32_t trim = std::uint32_t{at[kLameTrimAt]} << 16 | std::uint32_t{at[kLameTrimAt + 1]} << 8 | at[kLameTrimAt + 2];
        facts.delay = trim >> 12;
        facts.padding = trim & 4095;
        facts.hasTrim = true;
    }
    return facts;
}

} // namespace tovarel
