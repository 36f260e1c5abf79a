// Builds FLV files byte by byte for tests.
#include "tests/support/flv_builder.h"

#include <algorithm>

namespace tovarel::testing {
namespace {

// Appends the low `bytes` bytes of value, most significant first; for example, 0x010203 with 3
// gives 01 02 03.
void appendBigEndian(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

FlvBuilder::FlvBuilder(std::uint32_t dataOffset) {
    // Signature, version 1 and flags 5, which set the audio and video bits.
    bytes_ = {'F', 'L', 'V', 1, 5};
    appendBigEndian(bytes_, dataOffset, 4);
    // A dataOffset above 9 is padded with zeros up to it; a smaller one is still written in the
    // header, but the layout stays at 9 bytes.
    bytes_.resize(std::max<std::size_t>(bytes_.size(), dataOffset), 0);
    appendBigEndian(bytes_, 0, 4); // previous tag size 0
}

FlvBuilder& FlvBuilder::rawTagHeader(std::uint8_t type, std::uint32_t size, std::uint32_t milliseconds) {
    bytes_.push_back(type);
    appendBigEndian(bytes_, size, 3);
    // The timestamp is split into its low 24 bits here and its top 8 bits in the extension byte;
    // for example, 0x01000005 gives 00 00 05, then 01.
    appendBigEndian(bytes_, milliseconds & 0xFFFFFF, 3);
    bytes_.push_back(static_cast<std::uint8_t>(milliseconds >> 24)); // timestamp extension
    appendBigEndian(bytes_, 0, 3); // stream id
    return *this;
}

FlvBuilder& FlvBuilder::tag(std::uint8_t type, const Bytes& data, std::uint32_t milliseconds) {
    rawTagHeader(type, static_cast<std::uint32_t>(data.size()), milliseconds);
    appendBytes(bytes_, data);
    // Previous-tag-size trailer: the body plus the 11-byte tag header.
    appendBigEndian(bytes_, static_cast<std::uint32_t>(data.size() + 11), 4);
    return *this;
}

FlvBuilder& FlvBuilder::audio(std::uint8_t formatByte, const Bytes& payload, std::uint32_t milliseconds) {
    // An audio tag body is the format byte followed by the payload, sent as tag type 8.
    Bytes data = {formatByte};
    appendBytes(data, payload);
    return tag(8, data, milliseconds);
}

// Appends bytes with no header or trailer, so after rawTagHeader the caller decides whether they
// match the size it claimed.
FlvBuilder& FlvBuilder::raw(const Bytes& bytes) {
    appendBytes(bytes_, bytes);
    return *this;
}

} // namespace tovarel::testing
