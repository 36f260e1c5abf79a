// The audio tags of an FLV file, for tests that feed codec payloads to decoders.
#pragma once

#include <cstdint>
#include <vector>

namespace tovarel::testing {

struct FlvAudioTag {
    std::uint8_t formatByte = 0;        // the packed sound-format byte
    std::vector<std::uint8_t> payload;  // the tag body after that byte
    std::uint32_t milliseconds = 0;     // the timestamp
};

// Every audio tag of a well-formed FLV file, in order; stops at the first tag that runs past the end.
std::vector<FlvAudioTag> flvAudioTags(const std::vector<std::uint8_t>& file);

} // namespace tovarel::testing
