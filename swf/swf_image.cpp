// Loading an SWF file: the 8-byte header, the plain or decompressed body, the movie header.
#include "swf/swf_image.h"

#include "swf/compressed_body.h"

#include <algorithm>
#include <cstring>

namespace tovarel {
namespace {

// Plain movies from this size on are mapped rather than read.
constexpr std::uint64_t kMapFromSize = 1 << 20;
// A plain body is read in pieces of this size when its length is not known beforehand.
constexpr std::size_t kPlainReadChunk = 1 << 20;
// Compressed bodies in conversion mode are read in pieces growing up to 256 KiB; the probe starts
// small, since it needs only the first few decompressed bytes.
constexpr std::size_t kProbeReadChunk = 256;
constexpr std::size_t kLoadReadChunk = 64 * 1024;

std::uint32_t readLittleEndian32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

} // namespace

void SwfImage::releaseBytes() {
    image_.clear();
    mapping_.reset();
    data_ = nullptr;
}

void SwfImage::release() {
    releaseBytes();
    length_ = 0;
    firstTagOffset_ = 0;
    movie_ = SwfMovieInfo{};
    compression_ = SwfCompression::None;
    declaredLength_ = 0;
    frameRateFixed_ = 0;
}

bool SwfImage::fail(SwfLoadError error, int systemError) {
    error_ = error;
    systemError_ = systemError;
    releaseBytes();
    length_ = 0;
    firstTagOffset_ = 0;
    return false;
}

bool SwfImage::load(const std::string& path, bool headerOnly) {
    release();
    error_ = SwfLoadError::None;
    systemError_ = 0;

    platform::File file = platform::File::openRead(path);
    if (!file)
        return fail(SwfLoadError::CannotOpen, file.error());

    std::uint8_t header[kSwfHeaderSize];
    const auto headerRead = file.read(header, sizeof header);
    if (!headerRead)
        return fail(SwfLoadError::ReadFailed, file.error());
    if (*headerRead < sizeof header)
        return fail(SwfLoadError::ShorterThanHeader);
    if (header[1] != 'W' || header[2] != 'S')
        return fail(SwfLoadError::BadSignature);
    switch (header[0]) {
    case 'F': compression_ = SwfCompression::None; break;
    case 'C': compression_ = SwfCompression::Zlib; break;
    case 'Z': compression_ = SwfCompression::Lzma; break;
    default: return fail(SwfLoadError::BadSignature);
    }
    movie_.version = header[3];
    declaredLength_ = readLittleEndian32(header + 4);
    if (declaredLength_ < kSwfMinimumLength)
        return fail(SwfLoadError::DeclaredLengthTooSmall);

    if (!image_.resize(kSwfHeaderSize))
        return fail(SwfLoadError::OutOfMemory);
    std::memcpy(image_.data(), header, sizeof header);

    const std::uint64_t fileSize = file.size().value_or(0);
    // A large plain movie is used in place: its file is the image. The mapping survives the file
    // being shortened meanwhile; changed() then fails the conversion.
    const std::uint64_t mappedSize = std::min<std::uint64_t>(declaredLength_, fileSize);
    if (!headerOnly && compression_ == SwfCompression::None && mappedSize >= kMapFromSize &&
        mapping_.map(file, 0, mappedSize, true)) {
        data_ = mapping_.data();
        length_ = static_cast<std::uint32_t>(mapping_.size());
    } else {
        const bool bodyRead = compression_ == SwfCompression::None ? readPlainBody(file, fileSize, headerOnly)
                                                                   : readCompressedBody(file, headerOnly);
        if (!bodyRead)
            return false;
        length_ = static_cast<std::uint32_t>(image_.size());
        if (!headerOnly) {
            // Two zero bytes after the image, as the tag walk has always had them.
            if (!image_.resize(length_ + kSwfImagePadding))
                return fail(SwfLoadError::OutOfMemory);
            std::memset(image_.data() + length_, 0, kSwfImagePadding);
        }
        data_ = image_.data();
    }
    if (!parseMovieHeader())
        return false;
    if (headerOnly)
        releaseBytes();
    return true;
}

bool SwfImage::readPlainBody(platform::File& file, std::uint64_t fileSize, bool headerOnly) {
    if (headerOnly) {
        // The movie header needs at most 21 body bytes; the probe insists on 20 of them.
        if (!image_.resize(kSwfHeaderSize + kSwfMaxMovieHeaderBytes))
            return fail(SwfLoadError::OutOfMemory);
        const auto count = file.read(image_.data() + kSwfHeaderSize, kSwfMaxMovieHeaderBytes);
        if (!count)
            return fail(SwfLoadError::ReadFailed, file.error());
        if (*count < kSwfProbeBodyBytes)
            return fail(SwfLoadError::BodyTooShort);
        image_.resize(kSwfHeaderSize + *count);
        return true;
    }
    // Read up to the declared length; a shorter file is taken with its real length. The buffer
    // follows what the file holds, never what the header claims.
    std::uint64_t remaining = declaredLength_ - kSwfHeaderSize;
    std::uint64_t chunk = fileSize > kSwfHeaderSize ? fileSize - kSwfHeaderSize : kPlainReadChunk;
    std::size_t got = 0;
    while (remaining > 0) {
        const auto room = static_cast<std::size_t>(std::min(remaining, chunk));
        const std::size_t limit = std::size_t{declaredLength_} + kSwfImagePadding;
        if (!image_.grow(kSwfHeaderSize + got + room + kSwfImagePadding, limit))
            return fail(SwfLoadError::OutOfMemory);
        const auto count = file.read(image_.data() + kSwfHeaderSize + got, room);
        if (!count)
            return fail(SwfLoadError::ReadFailed, file.error());
        got += *count;
        image_.resize(kSwfHeaderSize + got); // within capacity: keeps the bytes across later growth
        remaining -= *count;
        if (*count < room)
            break;
        chunk = kPlainReadChunk;
    }
    // The file was shorter when read than when opened: another program is rewriting it.
    if (kSwfHeaderSize + std::uint64_t{got} < std::min<std::uint64_t>(declaredLength_, fileSize))
        return fail(SwfLoadError::ChangedWhileRead);
    return true;
}

bool SwfImage::readCompressedBody(platform::File& file, bool headerOnly) {
    const std::size_t wanted = declaredLength_ - kSwfHeaderSize;
    const std::size_t maxOutput = headerOnly ? std::min(wanted, kSwfMaxMovieHeaderBytes) : wanted;
    const BodyDecodeResult result = decodeCompressedBody(file, compression_, maxOutput, image_, kSwfHeaderSize,
                                                         headerOnly ? kProbeReadChunk : kLoadReadChunk);
    if (result.readFailed)
        return fail(SwfLoadError::ReadFailed, file.error());
    if (result.outOfMemory)
        return fail(SwfLoadError::OutOfMemory);
    if (result.produced == 0)
        return fail(SwfLoadError::NothingDecompressed);
    return true;
}

bool SwfImage::parseMovieHeader() {
    BitReader reader(data_, length_);
    reader.seek(kSwfHeaderSize);
    const unsigned bits = reader.readBits(5);
    const std::int32_t xMin = reader.readSignedBits(bits);
    const std::int32_t xMax = reader.readSignedBits(bits);
    const std::int32_t yMin = reader.readSignedBits(bits);
    const std::int32_t yMax = reader.readSignedBits(bits);
    // Twips to pixels; 64-bit so that extreme 31-bit coordinates cannot overflow the difference.
    movie_.width = static_cast<std::int32_t>((std::int64_t{xMax} - xMin) / 20);
    movie_.height = static_cast<std::int32_t>((std::int64_t{yMax} - yMin) / 20);
    reader.alignToByte();
    frameRateFixed_ = reader.readU16();
    movie_.frameRate = frameRateFixed_ >> 8;
    movie_.frameCount = reader.readU16();
    if (reader.overrun())
        return fail(SwfLoadError::TruncatedMovieHeader);
    firstTagOffset_ = static_cast<std::uint32_t>(reader.position());
    return true;
}

} // namespace tovarel
