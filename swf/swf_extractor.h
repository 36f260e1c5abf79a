// The one object that handles an SWF file: loading (with decompression), the movie header, the probe.
#pragma once

#include "core/bit_reader.h"
#include "core/byte_buffer.h"
#include "core/sound_element.h"
#include "core/swf_movie_info.h"
#include "platform/file.h"
#include "swf/swf_layout.h"
#include "swf/swf_load_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tovarel {

// Lives for one probe or one batch run and handles one file at a time.
class SwfExtractor {
public:
    SwfExtractor();
    virtual ~SwfExtractor();
    SwfExtractor(const SwfExtractor&) = delete;
    SwfExtractor& operator=(const SwfExtractor&) = delete;

    // Frees the image and returns to the empty state (output files are not touched).
    void reset();

    // Loads `path`. Header-only mode reads just the movie header and keeps no image; conversion
    // mode keeps the whole image (decompressed) and chooses the output base path. False on
    // failure, with `error()` saying why; nothing of a failed load is kept.
    bool load(const std::string& path, bool headerOnly);
    // Loads the whole image like conversion mode, without choosing an output folder: for listing
    // the sounds of a movie without writing anything.
    bool loadImage(const std::string& path);
    // Reads only the header of `path` and fills `info`; `info` is left alone on failure.
    bool probe(const std::string& path, SwfMovieInfo& info);

    const SwfMovieInfo& movie() const { return movie_; }
    SwfCompression compression() const { return compression_; }
    // The header's frame rate as stored: 8.8 fixed point (0x0C80 is 12.5 frames a second).
    std::uint16_t frameRateFixed() const { return frameRateFixed_; }
    SwfLoadError error() const { return error_; }
    // One line describing the last load failure.
    std::string errorText() const { return describeSwfLoadError(error_, systemError_); }

    const std::uint8_t* image() const { return image_.data(); }
    std::uint32_t imageLength() const { return imageLength_; }
    // Memory held for the image, which follows the bytes read, not the length the header claims.
    std::size_t imageCapacity() const { return image_.capacity(); }
    std::uint32_t firstTagOffset() const { return firstTagOffset_; }
    const std::string& basePath() const { return basePath_; }
    const std::vector<SoundElement>& elements() const { return elements_; }
    // The reader over the loaded image (its position is the read offset).
    BitReader& reader() { return reader_; }

private:
    bool loadFile(const std::string& path, bool headerOnly);
    bool readPlainBody(platform::File& file, std::uint64_t fileSize, bool headerOnly);
    bool readCompressedBody(platform::File& file, bool headerOnly);
    bool parseMovieHeader();
    bool fail(SwfLoadError error, int systemError = 0);

    SwfMovieInfo movie_;
    std::vector<SoundElement> elements_;
    ByteBuffer image_;           // the 8 header bytes, then the (decompressed) body
    BitReader reader_;           // over the valid bytes of image_
    std::uint32_t imageLength_ = 0;
    std::uint32_t firstTagOffset_ = 0;
    std::uint32_t tagEnd_ = 0;
    std::string basePath_;
    std::int32_t nextNumber_ = 1;

    SwfCompression compression_ = SwfCompression::None;
    std::uint32_t declaredLength_ = 0;
    std::uint16_t frameRateFixed_ = 0;
    SwfLoadError error_ = SwfLoadError::None;
    int systemError_ = 0;
};

} // namespace tovarel
