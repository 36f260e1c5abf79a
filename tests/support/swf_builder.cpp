// Builds SWF movies byte by byte for tests, benchmarks and the demo movies.
#include "tests/support/swf_builder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <lzma.h>
#include <stdexcept>
#include <zlib.h>

namespace tovarel::testing {
namespace {

// The liblzma preset level that fills in the encoder options, before the LZMA1EXT flags and the
// uncompressed size are set on top of them.
constexpr std::uint32_t kLzmaPreset = 6;

} // namespace

// Low byte first: 0x1234 is written as 0x34 then 0x12.
void appendU16(Bytes& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Shifts of 0, 8, 16 and 24 give four bytes low byte first, so 0x01020304 is written as 04 03 02
// 01.
void appendU32(Bytes& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void appendBytes(Bytes& out, const Bytes& bytes) {
    // resize + memcpy rather than insert: GCC 12 at -O3 warns falsely about the inlined insert.
    const std::size_t oldSize = out.size();
    // The resize allocates the destination before the copy; the empty check keeps memcpy from
    // being handed the data pointer of an empty vector.
    out.resize(oldSize + bytes.size());
    if (!bytes.empty())
        std::memcpy(out.data() + oldSize, bytes.data(), bytes.size());
}

Bytes joinedBytes(const std::vector<Bytes>& pieces) {
    Bytes all;
    for (const Bytes& piece : pieces)
        appendBytes(all, piece);
    return all;
}

// Walks from bit count-1 down to bit 0, shifting each into pending_ and pushing a byte every
// eighth bit, so bits(5, 3) adds 1, 0, 1. Bits of value above count are dropped, a count of 0
// writes nothing, and signedBits relies on this to keep only the low two's-complement bits.
void BitWriter::bits(std::uint32_t value, unsigned count) {
    for (unsigned i = count; i-- > 0;) {
        pending_ = (pending_ << 1) | ((value >> i) & 1u);
        if (++pendingBits_ == 8) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ = 0;
            pendingBits_ = 0;
        }
    }
}

// Three pending bits get five zero bits after them; once padded, pendingBits_ is 0, so a second
// call adds nothing.
Bytes BitWriter::finish() {
    if (pendingBits_ > 0)
        bits(0, 8 - pendingBits_);
    return bytes_;
}

// Each value takes the smallest width whose signed range [-2^(w-1), 2^(w-1)) holds it, capped at
// 32. For 11000, 2^13 = 8192 is too small and 2^14 = 16384 is enough, so 15 bits; 0 and -1 need 1.
// The result is the widest, at least 1, and 64-bit shifts keep 1 << 31 from overflowing.
unsigned signedBitsNeeded(std::initializer_list<std::int32_t> values) {
    unsigned needed = 1;
    for (const std::int32_t value : values) {
        unsigned bits = 1;
        while (bits < 32 && (value < -(std::int64_t{1} << (bits - 1)) || value >= (std::int64_t{1} << (bits - 1))))
            ++bits;
        needed = std::max(needed, bits);
    }
    return needed;
}

// The type sits above the low kSwfTagLengthBits. A length below kSwfTagLongLength fits in the
// 2-byte short form; otherwise, or on request, the length bits hold kSwfTagLongLength and the real
// length follows as 32 bits, 6 bytes in all.
Bytes tagHeader(std::uint16_t type, std::uint32_t length, bool longForm) {
    Bytes out;
    if (!longForm && length < kSwfTagLongLength) {
        appendU16(out, static_cast<std::uint16_t>((type << kSwfTagLengthBits) | length));
    } else {
        appendU16(out, static_cast<std::uint16_t>((type << kSwfTagLengthBits) | kSwfTagLongLength));
        appendU32(out, length);
    }
    return out;
}

Bytes tag(std::uint16_t type, const Bytes& body, bool longForm) {
    Bytes out = tagHeader(type, static_cast<std::uint32_t>(body.size()), longForm);
    appendBytes(out, body);
    return out;
}

// A 5-bit width, the four rectangle fields in that width, zero padding to a byte, then rate and
// frame count. The default 0..11000 by 0..8000 needs 15 bits: 5 + 60 = 65 bits, padded to 9 bytes,
// then 4 more, 13 in all.
Bytes movieHeaderBytes(const MovieHeader& header) {
    const unsigned bits = header.rectBits != 0 ? header.rectBits
                                               : signedBitsNeeded({header.xMin, header.xMax, header.yMin, header.yMax});
    BitWriter writer;
    writer.bits(bits, 5);
    for (const std::int32_t value : {header.xMin, header.xMax, header.yMin, header.yMax})
        writer.signedBits(value, bits);
    Bytes out = writer.finish();
    appendU16(out, header.frameRate);
    appendU16(out, header.frameCount);
    return out;
}

SwfBuilder& SwfBuilder::version(std::uint8_t value) {
    version_ = value;
    return *this;
}

SwfBuilder& SwfBuilder::header(const MovieHeader& value) {
    header_ = value;
    return *this;
}

SwfBuilder& SwfBuilder::add(const Bytes& tagBytes) {
    appendBytes(tags_, tagBytes);
    return *this;
}

SwfBuilder& SwfBuilder::declaredLength(std::uint32_t length) {
    declaredLength_ = length;
    declaredLengthSet_ = true;
    return *this;
}

SwfBuilder& SwfBuilder::lzmaEndMarker(bool present) {
    lzmaEndMarker_ = present;
    return *this;
}

// The stored length counts the 8-byte header, the movie header and the tags as they stand; no End
// tag is added here.
Bytes SwfBuilder::image() const {
    Bytes out = {'F', 'W', 'S', version_};
    const Bytes movie = movieHeaderBytes(header_);
    const auto length = static_cast<std::uint32_t>(kSwfHeaderSize + movie.size() + tags_.size());
    appendU32(out, declaredLengthSet_ ? declaredLength_ : length);
    appendBytes(out, movie);
    appendBytes(out, tags_);
    return out;
}

// Compressed forms keep the first kSwfHeaderSize bytes, uncompressed length included, change only
// the signature letter and compress all that follows.
Bytes SwfBuilder::build(SwfCompression compression) const {
    Bytes out = image();
    if (compression == SwfCompression::None)
        return out;
    // Copied out before the resize cuts the image down to its header.
    const Bytes body(out.begin() + kSwfHeaderSize, out.end());
    out.resize(kSwfHeaderSize);
    if (compression == SwfCompression::Zlib) {
        out[0] = 'C';
        appendBytes(out, zlibCompress(body));
        return out;
    }
    out[0] = 'Z';
    const Bytes packed = lzmaCompress(body, lzmaEndMarker_);
    // The stored size covers the compressed data only, not the property bytes that come before it.
    appendU32(out, static_cast<std::uint32_t>(packed.size() - kLzmaPropertiesSize));
    appendBytes(out, packed);
    return out;
}

Bytes spriteBody(std::uint16_t id, std::uint16_t frameCount, const Bytes& nestedTags) {
    Bytes out = {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8),
                 static_cast<std::uint8_t>(frameCount), static_cast<std::uint8_t>(frameCount >> 8)};
    appendBytes(out, nestedTags);
    return out;
}

// compress2 lowers size from the compressBound worst case to what it wrote; failure throws rather
// than giving a short body.
Bytes zlibCompress(const Bytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("zlib compression failed");
    out.resize(size);
    return out;
}

// A raw LZMA1EXT stream that carries the uncompressed size, so the stream can end without a
// marker; the marker is allowed only when endMarker is set.
Bytes lzmaCompress(const Bytes& data, bool endMarker) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, kLzmaPreset))
        throw std::runtime_error("LZMA preset failed");
    options.ext_flags = endMarker ? LZMA_LZMA1EXT_ALLOW_EOPM : 0;
    options.ext_size_low = static_cast<std::uint32_t>(data.size());
    options.ext_size_high = static_cast<std::uint32_t>(static_cast<std::uint64_t>(data.size()) >> 32);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1EXT, &options}, {LZMA_VLI_UNKNOWN, nullptr}};

    // The first kLzmaPropertiesSize bytes hold the encoded properties; the data goes after them.
    Bytes out(kLzmaPropertiesSize);
    if (lzma_properties_encode(&filters[0], out.data()) != LZMA_OK)
        throw std::runtime_error("LZMA properties failed");
    lzma_stream stream = LZMA_STREAM_INIT;
    if (lzma_raw_encoder(&stream, filters) != LZMA_OK)
        throw std::runtime_error("LZMA encoder failed");
    // Room for the input plus half again plus 1024 bytes; an encoder that cannot finish within it
    // does not reach LZMA_STREAM_END and the call throws.
    out.resize(kLzmaPropertiesSize + data.size() + data.size() / 2 + 1024);
    stream.next_in = data.data();
    stream.avail_in = data.size();
    stream.next_out = out.data() + kLzmaPropertiesSize;
    stream.avail_out = out.size() - kLzmaPropertiesSize;
    const lzma_ret result = lzma_code(&stream, LZMA_FINISH);
    const std::size_t produced = out.size() - kLzmaPropertiesSize - stream.avail_out;
    // The encoder is released before the result check so the throw path frees it too.
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw std::runtime_error("LZMA compression failed");
    out.resize(kLzmaPropertiesSize + produced);
    return out;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Opening at the end makes tellg the file size; a missing file gives empty bytes, and gcount trims
// the buffer when fewer bytes were read.
Bytes readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file)
        return {};
    Bytes bytes(static_cast<std::size_t>(file.tellg()));
    file.seekg(0);
    file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

} // namespace tovarel::testing
