// Reading a StartSound's SOUNDINFO record.
#include "swf/sound_style_reader.h"

namespace tovarel {
namespace {

// SOUNDINFO's flags, most significant first after two reserved bits.
constexpr std::uint8_t kSyncStop = 0x20;
constexpr std::uint8_t kSyncNoMultiple = 0x10;
constexpr std::uint8_t kHasEnvelope = 0x08;
constexpr std::uint8_t kHasLoops = 0x04;
constexpr std::uint8_t kHasOutPoint = 0x02;
constexpr std::uint8_t kHasInPoint = 0x01;

} // namespace

std::optional<SoundStyle> readSoundStyle(BitReader& body) {
    SoundStyle style;
    const std::uint8_t flags = body.readU8();
    style.syncStop = (flags & kSyncStop) != 0;
    style.syncNoMultiple = (flags & kSyncNoMultiple) != 0;
    if (flags & kHasInPoint)
        style.inPoint = body.readU32();
    if (flags & kHasOutPoint)
        style.outPoint = body.readU32();
    if (flags & kHasLoops)
        style.loops = body.readU16();
    if (flags & kHasEnvelope) {
        const std::uint8_t points = body.readU8();
        for (std::uint8_t i = 0; i < points && !body.overrun(); ++i) {
            SoundEnvelopePoint point;
            point.position44 = body.readU32();
            point.left = body.readU16();
            point.right = body.readU16();
            style.envelope.push_back(point);
        }
    }
    if (body.overrun())
        return std::nullopt; // cut short: the tag does not say how to play the sound
    return style;
}

} // namespace tovarel
