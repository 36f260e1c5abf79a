// The one object the programs use for an SWF file: the probe, the listing and the conversion of
// its sounds. The work is done by parts with one job each: SwfImage reads the file and its
// header, walkSwfTags walks the tags, SwfSoundWriter writes the sounds it finds.
#pragma once

#include "core/failure.h"
#include "core/job_result.h"
#include "core/progress.h"
#include "core/skipped_sound.h"
#include "core/sound_element.h"
#include "core/swf_movie_info.h"
#include "swf/swf_image.h"
#include "swf/swf_layout.h"
#include "swf/swf_load_error.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace tovarel {

// Where a produced sound came from, for listings: an event sound (DefineSound) or the stream of a
// timeline.
struct SwfSoundOrigin {
    bool stream = false;
    std::uint16_t id = 0;       // the DefineSound's sound id (event sounds)
    std::uint16_t timeline = 0; // 0 for the main timeline, else the sprite's id
    SoundFormat format = SoundFormat::PcmNative; // as stored
    std::uint32_t blocks = 0;   // stream blocks counted (stream sounds)
    std::uint32_t firstFrame = 0; // stream sounds: the frame of its timeline with its first block
};

// Lives for one probe or one batch run and handles one file at a time.
class SwfExtractor {
public:
    SwfExtractor() = default;
    virtual ~SwfExtractor() = default;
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
    // `elements()` then holds the produced sounds and `skipped()` the others. On false nothing
    // this call wrote remains on disk and `elements()` is empty; `failure()` says why (load error,
    // cancelled, write error, or every sound skipped: then `skipped()` lists them).
    // The image is released when the conversion is done.
    bool extract(const std::string& path, bool toMp3, Progress& progress);
    // Lists the sounds `extract` would produce, in the same order, without writing anything: the
    // elements carry what the movie declares (paths are left empty).
    bool catalogue(const std::string& path, Progress& progress);
    // Puts the outputs into `folder` (created when missing) under the movie's name, instead of
    // beside the movie; an empty folder restores the usual rule.
    void setOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }
    // Names the outputs after `name` (a file name; its extension is dropped) instead of the file
    // read, which may be a spool of an archive's member; used with an output folder. Kept for
    // later files; empty restores the usual rule.
    void setOutputName(std::string name) { outputName_ = std::move(name); }
    // Keeps the timing of stream sounds in their files: a gap where the movie's timeline ran on
    // without sound becomes silence (MP3: silent frames), instead of the blocks being joined end to
    // end. Off by default; kept for later files.
    void setKeepTiming(bool keep) { keepTiming_ = keep; }
    // Names the event sounds the movie exports (ExportAssets, SymbolClass) `<movie>_<name>`
    // instead of by number; the others keep their numbers. Off by default; kept for later files.
    void setExportNames(bool use) { exportNames_ = use; }

    const SwfMovieInfo& movie() const { return facts_.movie; }
    SwfCompression compression() const { return facts_.compression; }
    // The header's frame rate as stored: 8.8 fixed point (0x0C80 is 12.5 frames a second).
    std::uint16_t frameRateFixed() const { return facts_.frameRateFixed; }
    SwfLoadError error() const { return image_.error(); }
    // One line describing the last load failure.
    std::string errorText() const { return describeSwfLoadError(image_.error(), image_.systemError()); }
    // Why the last extract or catalogue failed, and that in one line.
    const Failure& failure() const { return failure_; }
    const std::string& failureText() const { return failure_.text; }

    // The loaded image (header and body); imageLength() bytes can be read from it.
    const std::uint8_t* image() const { return image_.data(); }
    std::uint32_t imageLength() const { return image_.length(); }
    // Memory held for the image, which follows the bytes read, not the length the header claims.
    std::size_t imageCapacity() const { return image_.capacity(); }
    std::uint32_t firstTagOffset() const { return image_.firstTagOffset(); }
    const std::string& basePath() const { return basePath_; }
    const std::vector<SoundElement>& elements() const { return elements_; }
    // The export and class names of the movie's characters, by id (extract and catalogue).
    const std::map<std::uint16_t, std::string>& symbolNames() const { return symbolNames_; }
    // Where each element came from, in the same order.
    const std::vector<SwfSoundOrigin>& origins() const { return origins_; }
    // The sounds the movie holds that no file was made of, and why (extract and catalogue).
    const std::vector<SkippedSound>& skipped() const { return skipped_; }

private:
    bool prepareOutputBase(const std::string& path);
    bool loadFacts(const std::string& path, bool headerOnly);
    void takeResult(JobResult result);

    SwfImage image_;
    SourceFacts facts_;
    std::string basePath_;
    std::string outputFolder_;
    std::string outputName_;
    bool keepTiming_ = false;
    bool exportNames_ = false;
    std::map<std::uint16_t, std::string> symbolNames_;
    std::vector<SoundElement> elements_;
    std::vector<SwfSoundOrigin> origins_;
    std::vector<SkippedSound> skipped_;
    Failure failure_;
};

} // namespace tovarel
