// Sound tags for test movies.
#include "tests/support/swf_sound_tags.h"

namespace tovarel::testing {

// Format in the high nibble, rate code in bits 2-3 (masked, so 5 acts as 1), then 2 for 16-bit and
// 1 for stereo: rate code 3, 16-bit, stereo gives a low nibble of 0xF.
std::uint8_t soundFormatByte(SoundFormat format, std::uint8_t rateCode, bool sixteenBit, bool stereo) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(format) << 4) | ((rateCode & 3) << 2) | (sixteenBit ? 2 : 0) |
                                     (stereo ? 1 : 0));
}

// The MP3 test reads the format back from the byte's high nibble, so only MP3 bodies get the
// 16-bit seek value, stored as its two's-complement bits.
Bytes defineSoundTag(std::uint16_t id, std::uint8_t formatByte, std::uint32_t sampleCount, const Bytes& data,
                     std::int16_t seekSamples) {
    Bytes body;
    appendU16(body, id);
    body.push_back(formatByte);
    appendU32(body, sampleCount);
    if ((formatByte >> 4) == static_cast<unsigned>(SoundFormat::Mp3))
        appendU16(body, static_cast<std::uint16_t>(seekSamples));
    appendBytes(body, data);
    return tag(SwfTag::DefineSound, body);
}

// The first byte keeps only the low nibble of formatByte (rate, size, channels); the second is the
// whole byte. The latency seek follows only for MP3.
Bytes streamHeadTag(std::uint8_t formatByte, std::uint16_t samplesPerBlock, bool head2, std::int16_t latencySeek) {
    Bytes body = {static_cast<std::uint8_t>(formatByte & 0x0F), formatByte};
    appendU16(body, samplesPerBlock);
    if ((formatByte >> 4) == static_cast<unsigned>(SoundFormat::Mp3))
        appendU16(body, static_cast<std::uint16_t>(latencySeek));
    return tag(head2 ? SwfTag::SoundStreamHead2 : SwfTag::SoundStreamHead, body);
}

Bytes streamBlockTag(const Bytes& body) { return tag(SwfTag::SoundStreamBlock, body); }

// Sample count, a seek value of 0, then the frames, all inside a plain stream block.
Bytes mp3StreamBlockTag(std::uint16_t samples, const Bytes& frames) {
    Bytes body;
    appendU16(body, samples);
    appendU16(body, 0);
    appendBytes(body, frames);
    return streamBlockTag(body);
}

Bytes spriteTag(std::uint16_t id, const Bytes& nestedTags, std::uint16_t frameCount) {
    return tag(SwfTag::DefineSprite, spriteBody(id, frameCount, nestedTags));
}

// Each flag marks an optional field, and the fields follow in flag order: in point, out point,
// loop count, envelope. Loops are written whenever they differ from 1, including 0.
Bytes startSoundTag(std::uint16_t id, const SoundStyle& style) {
    Bytes body;
    appendU16(body, id);
    const std::uint8_t flags = static_cast<std::uint8_t>((style.syncStop ? 0x20 : 0) | (style.syncNoMultiple ? 0x10 : 0) |
                                                         (style.envelope.empty() ? 0 : 0x08) | (style.loops != 1 ? 0x04 : 0) |
                                                         (style.outPoint ? 0x02 : 0) | (style.inPoint ? 0x01 : 0));
    body.push_back(flags);
    if (style.inPoint)
        appendU32(body, *style.inPoint);
    if (style.outPoint)
        appendU32(body, *style.outPoint);
    if (style.loops != 1)
        appendU16(body, style.loops);
    if (!style.envelope.empty()) {
        // The point count takes a single byte.
        body.push_back(static_cast<std::uint8_t>(style.envelope.size()));
        for (const SoundEnvelopePoint& point : style.envelope) {
            appendU32(body, point.position44);
            appendU16(body, point.left);
            appendU16(body, point.right);
        }
    }
    return tag(SwfTag::StartSound, body);
}

Bytes placeObjectTag(std::uint16_t depth, std::uint16_t character) {
    Bytes body = {0x02}; // a character follows
    appendU16(body, depth);
    appendU16(body, character);
    return tag(SwfTag::PlaceObject2, body);
}

Bytes removeObjectTag(std::uint16_t depth) {
    Bytes body;
    appendU16(body, depth);
    return tag(SwfTag::RemoveObject2, body);
}

// A 16-bit count, then each id followed by the name's bytes and a zero terminator.
Bytes namesTag(SwfTag type, const std::vector<std::pair<std::uint16_t, std::string>>& names) {
    Bytes body;
    appendU16(body, static_cast<std::uint16_t>(names.size()));
    for (const auto& [id, name] : names) {
        appendU16(body, id);
        body.insert(body.end(), name.begin(), name.end());
        body.push_back(0);
    }
    return tag(type, body);
}

} // namespace tovarel::testing
