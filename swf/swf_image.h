// The bytes of an SWF movie: its 8-byte header, then its body (decompressed), read from the file
// or, for a large plain movie, mapped; and the movie header at their start.
#pragma once

#include "core/bit_reader.h"
#include "core/byte_buffer.h"
#include "core/swf_movie_info.h"
#include "platform/file.h"
#include "platform/file_mapping.h"
#include "swf/swf_layout.h"
#include "swf/swf_load_error.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tovarel {

class SwfImage {
public:
    SwfImage() = default;
    SwfImage(const SwfImage&) = delete;
    SwfImage& operator=(const SwfImage&) = delete;

    // Loads `path`. Header-only mode reads just enough for the movie header and keeps no bytes;
    // otherwise the whole image is kept, followed by two zero bytes. False on failure, with
    // error() saying why; nothing of a failed load is kept.
    bool load(const std::string& path, bool headerOnly);
    // Frees the bytes and forgets the movie.
    void release();
    // Frees the bytes, keeping what the headers said.
    void releaseBytes();

    const std::uint8_t* data() const { return data_; }
    std::uint32_t length() const { return length_; }
    // Memory held for the image, which follows the bytes read, not the length the header claims.
    std::size_t capacity() const { return image_.capacity() + mapping_.size(); }
    std::uint32_t firstTagOffset() const { return firstTagOffset_; }
    const SwfMovieInfo& movie() const { return movie_; }
    SwfCompression compression() const { return compression_; }
    // The header's frame rate as stored: 8.8 fixed point (0x0C80 is 12.5 frames a second).
    std::uint16_t frameRateFixed() const { return frameRateFixed_; }
    SwfLoadError error() const { return error_; }
    int systemError() const { return systemError_; }
    // True once the mapped file became shorter while its bytes were in use: they cannot be trusted.
    bool changed() const { return mapping_.changed(); }

private:
    bool readPlainBody(platform::File& file, std::uint64_t fileSize, bool headerOnly);
    bool readCompressedBody(platform::File& file, bool headerOnly);
    bool parseMovieHeader();
    bool fail(SwfLoadError error, int systemError = 0);

    ByteBuffer image_;              // the 8 header bytes, then the (decompressed) body
    platform::FileMapping mapping_; // or a large plain movie's file, mapped
    const std::uint8_t* data_ = nullptr;
    std::uint32_t length_ = 0;
    std::uint32_t firstTagOffset_ = 0;
    SwfMovieInfo movie_;
    SwfCompression compression_ = SwfCompression::None;
    std::uint32_t declaredLength_ = 0;
    std::uint16_t frameRateFixed_ = 0;
    SwfLoadError error_ = SwfLoadError::None;
    int systemError_ = 0;
};

} // namespace tovarel
