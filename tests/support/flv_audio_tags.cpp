// The audio tags of an FLV file, for tests.
#include "tests/support/flv_audio_tags.h"

namespace tovarel::testing {
namespace {

constexpr std::size_t kTagHeaderSize = 11;
constexpr std::size_t kPreviousTagSizeField = 4;
constexpr std::uint8_t kAudioTag = 8;

// Reads `bytes` bytes at p as an unsigned big-endian number; the caller keeps them within the
// file. For example, 00 01 02 read with 3 gives 258.
std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

std::vector<FlvAudioTag> flvAudioTags(const std::vector<std::uint8_t>& file) {
    std::vector<FlvAudioTag> tags;
    // Fewer than 9 bytes (the header size) or no FLV signature gives an empty result.
    if (file.size() < 9 || file[0] != 'F' || file[1] != 'L' || file[2] != 'V')
        return tags;
    // Header bytes 5 to 8 hold the data offset, and the first tag follows it plus the 4-byte
    // previous-tag-size field, e.g. 9 + 4 = 13; an offset past the end simply skips the loop.
    std::size_t offset = bigEndian(file.data() + 5, 4) + kPreviousTagSizeField;
    while (offset < file.size() && file.size() - offset >= kTagHeaderSize) {
        // Only the low 5 bits are the tag type; the upper bits are masked off.
        const std::uint8_t type = file[offset] & 0x1F;
        const std::size_t size = bigEndian(file.data() + offset + 1, 3);
        const std::size_t body = offset + kTagHeaderSize;
        // A tag whose declared size runs past the end stops the scan, and the tags before it are
        // kept.
        if (file.size() - body < size)
            break;
        // Empty audio tags are skipped because they have no format byte; the timestamp takes the
        // 24-bit field, with the byte at offset + 7 as its top 8 bits.
        if (type == kAudioTag && size > 0)
            tags.push_back({file[body],
                            std::vector<std::uint8_t>(file.begin() + static_cast<long>(body) + 1,
                                                      file.begin() + static_cast<long>(body + size)),
                            bigEndian(file.data() + offset + 4, 3) | (std::uint32_t{file[offset + 7]} << 24)});
        offset = body + size + kPreviousTagSizeField;
    }
    return tags;
}

} // namespace tovarel::testing
