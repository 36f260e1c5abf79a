// Builds SWF movies byte by byte for tests, benchmarks and the demo movies.
#pragma once

#include "swf/swf_layout.h"
#include "swf/swf_tag.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tovarel::testing {

using Bytes = std::vector<std::uint8_t>;

// Appends little-endian values and raw bytes.
void appendU16(Bytes& out, std::uint16_t value);
void appendU32(Bytes& out, std::uint32_t value);
void appendBytes(Bytes& out, const Bytes& bytes);
// The pieces one after the other.
Bytes joinedBytes(const std::vector<Bytes>& pieces);

// Writes bit fields most significant bit first, as SWF packs rectangles and sound headers.
class BitWriter {
public:
    void bits(std::uint32_t value, unsigned count);
    void signedBits(std::int32_t value, unsigned count) { bits(static_cast<std::uint32_t>(value), count); }
    // Pads the last byte with zero bits and returns the bytes.
    Bytes finish();

private:
    Bytes bytes_;
    std::uint32_t pending_ = 0;
    unsigned pendingBits_ = 0;
};

// Bits needed to hold every value as a signed field.
unsigned signedBitsNeeded(std::initializer_list<std::int32_t> values);

// One tag: header (short form when possible, long form on request or when the body needs it)
// and body.
Bytes tag(std::uint16_t type, const Bytes& body, bool longForm = false);
inline Bytes tag(SwfTag type, const Bytes& body, bool longForm = false) {
    return tag(static_cast<std::uint16_t>(type), body, longForm);
}
// A tag header whose length field claims `length` bytes, without a body (for broken movies).
Bytes tagHeader(std::uint16_t type, std::uint32_t length, bool longForm = false);

// The movie header fields after the 8-byte file header.
struct MovieHeader {
    std::int32_t xMin = 0, xMax = 11000, yMin = 0, yMax = 8000; // twips
    unsigned rectBits = 0;           // field width of the rectangle; 0 = the smallest that fits
    std::uint16_t frameRate = 0x1800; // 8.8 fixed point
    std::uint16_t frameCount = 1;
};

Bytes movieHeaderBytes(const MovieHeader& header);

// A movie: header plus tags. `build` makes the file bytes in the given compression.
class SwfBuilder {
public:
    SwfBuilder& version(std::uint8_t value);
    SwfBuilder& header(const MovieHeader& value);
    SwfBuilder& add(const Bytes& tagBytes);
    // Overrides the file length stored in bytes 4-7 (normally the real uncompressed length).
    SwfBuilder& declaredLength(std::uint32_t length);
    // LZMA streams from Flash tools have no end marker; others do.
    SwfBuilder& lzmaEndMarker(bool present);

    // The uncompressed image: 8-byte header, movie header, tags.
    Bytes image() const;
    Bytes build(SwfCompression compression) const;

private:
    std::uint8_t version_ = 10;
    MovieHeader header_;
    Bytes tags_;
    std::uint32_t declaredLength_ = 0;
    bool declaredLengthSet_ = false;
    bool lzmaEndMarker_ = false;
};

// The body of a DefineSprite tag: id, frame count, then the nested tags.
Bytes spriteBody(std::uint16_t id, std::uint16_t frameCount, const Bytes& nestedTags);

// zlib stream (with zlib header) and raw LZMA data with its 5 property bytes in front.
Bytes zlibCompress(const Bytes& data);
Bytes lzmaCompress(const Bytes& data, bool endMarker);

// Writes bytes to a file; false on failure.
bool writeFile(const std::string& path, const Bytes& bytes);
Bytes readFile(const std::string& path);

} // namespace tovarel::testing
