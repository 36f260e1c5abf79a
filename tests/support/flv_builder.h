// Builds FLV files byte by byte for tests: header, audio, video and script tags.
#pragma once

#include "tests/support/swf_builder.h"

namespace tovarel::testing {

class FlvBuilder {
public:
    // The 9-byte header (version 1, audio and video flags) with the given data offset, and the
    // first previous-tag-size field.
    explicit FlvBuilder(std::uint32_t dataOffset = 9);
    FlvBuilder& tag(std::uint8_t type, const Bytes& data, std::uint32_t milliseconds = 0);
    FlvBuilder& audio(std::uint8_t formatByte, const Bytes& payload, std::uint32_t milliseconds = 0);
    FlvBuilder& video(const Bytes& data, std::uint32_t milliseconds = 0) { return tag(9, data, milliseconds); }
    // A tag header claiming `size` bytes, followed by whatever bytes are given (for broken files).
    FlvBuilder& rawTagHeader(std::uint8_t type, std::uint32_t size, std::uint32_t milliseconds = 0);
    FlvBuilder& raw(const Bytes& bytes);
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

} // namespace tovarel::testing
