// The one object that handles an SWF file: loading (with decompression), the movie header, the
// probe, the tag walk and the extraction of its sounds.
#pragma once

#include "core/bit_reader.h"
#include "core/failure.h"
#include "core/byte_buffer.h"
#include "core/progress.h"
#include "core/sound_element.h"
#include "core/swf_movie_info.h"
#include "audio/sound_output.h"
#include "platform/file.h"
#include "platform/file_mapping.h"
#include "swf/swf_layout.h"
#include "swf/stream_state.h"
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

    // Converts one movie: every sound becomes an MP3 or WAV file (MP3 frames copied, PCM copied,
    // ADPCM and Nellymoser decoded), then each file not of the target type is transcoded, and a
    // lone sound loses its number. True when the movie was loaded and walked to the end;
    // `elements()` then holds the produced sounds. On false nothing this call wrote remains on
    // disk and `elements()` is empty; `failureText()` says why (load error, cancelled, write error).
    bool extract(const std::string& path, bool toMp3, Progress& progress);
    // Lists the sounds `extract` would produce, in the same order, without writing anything: the
    // elements carry what the movie declares (paths are left empty).
    bool catalogue(const std::string& path, Progress& progress);
    // Puts the outputs into `folder` (created when missing) under the movie's name, instead of
    // beside the movie; an empty folder restores the usual rule.
    void setOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }

    // Walks the tags from the current position (nested: a sprite body) or from the first tag up
    // to offset `end`, descending into sprites. Always true; results go to elements().
    bool walk(bool nested, std::uint32_t end, Progress& progress);
    // Finishes the stream sound of the current timeline.
    void closeStream();

    const SwfMovieInfo& movie() const { return movie_; }
    SwfCompression compression() const { return compression_; }
    // The header's frame rate as stored: 8.8 fixed point (0x0C80 is 12.5 frames a second).
    std::uint16_t frameRateFixed() const { return frameRateFixed_; }
    SwfLoadError error() const { return error_; }
    // One line describing the last load failure.
    std::string errorText() const { return describeSwfLoadError(error_, systemError_); }
    // Why the last extract or catalogue failed, and that in one line.
    const Failure& failure() const { return failure_; }
    const std::string& failureText() const { return failure_.text; }

    // The loaded image (header and body); imageLength() bytes can be read from it.
    const std::uint8_t* image() const { return imageData_; }
    std::uint32_t imageLength() const { return imageLength_; }
    // Memory held for the image, which follows the bytes read, not the length the header claims.
    std::size_t imageCapacity() const { return image_.capacity() + mapping_.size(); }
    std::uint32_t firstTagOffset() const { return firstTagOffset_; }
    const std::string& basePath() const { return basePath_; }
    const std::vector<SoundElement>& elements() const { return elements_; }
    // Where each element came from, in the same order.
    const std::vector<SwfSoundOrigin>& origins() const { return origins_; }
    // The reader over the loaded image (its position is the read offset).
    BitReader& reader() { return reader_; }

private:
    bool loadFile(const std::string& path, bool headerOnly);
    void releaseImage();
    bool readPlainBody(platform::File& file, std::uint64_t fileSize, bool headerOnly);
    bool readCompressedBody(platform::File& file, bool headerOnly);
    bool parseMovieHeader();
    bool fail(SwfLoadError error, int systemError = 0);
    bool prepareOutputBase(const std::string& path);

    // Tag handlers; each reads its body through a reader bounded by the tag.
    void handleDefineSound(std::uint32_t start, std::uint32_t end);
    void handleStreamHead(std::uint32_t start, std::uint32_t end);
    void handleStreamBlock(std::uint32_t start, std::uint32_t end);
    void handleSprite(std::uint32_t start, std::uint32_t end, Progress& progress);
    void appendElement(const SoundElement& element, const SwfSoundOrigin& origin);
    void resetStream();

    // Claims the file of a sound (MP3 or WAV, by the element) under the next free number and
    // names the element after it.
    bool claimSound(SoundElement& element, SoundFile& sound);
    bool writeAdpcm(SoundFile& sound, BitReader& body, std::uint32_t frames, bool stereo, bool sixteenBit);

    // After the walk: the transcoding pass, the single-sound rename, the clean-up of a failure.
    bool transcodeElements(bool toMp3, Progress& progress);
    void renameSingleSound();
    bool abandon(Failure failure);

    SwfMovieInfo movie_;
    std::vector<SoundElement> elements_;
    ByteBuffer image_;           // the 8 header bytes, then the (decompressed) body
    platform::FileMapping mapping_; // or a large plain movie's file, mapped
    const std::uint8_t* imageData_ = nullptr;
    BitReader reader_;           // over the valid bytes of image_
    std::uint32_t imageLength_ = 0;
    std::uint32_t firstTagOffset_ = 0;
    std::uint32_t tagEnd_ = 0;
    std::vector<StreamState> streamStack_; // enclosing timelines' streams, newest last
    StreamState stream_;                   // the stream of the timeline being walked
    std::string basePath_;
    std::int32_t nextNumber_ = 1;
    std::vector<SwfSoundOrigin> origins_;

    int spriteDepth_ = 0;
    SoundOutput output_; // a conversion's files, or a listing's output that keeps nothing
    std::string outputFolder_;
    Failure failure_;

    SwfCompression compression_ = SwfCompression::None;
    std::uint32_t declaredLength_ = 0;
    std::uint16_t frameRateFixed_ = 0;
    SwfLoadError error_ = SwfLoadError::None;
    int systemError_ = 0;
};

} // namespace tovarel
