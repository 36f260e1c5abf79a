// The FLV facade the programs have used: the header check, the conversion and the listing of a
// clip's audio track, on the engine's jobs.
#pragma once

#include "core/failure.h"
#include "core/job_result.h"
#include "core/progress.h"
#include "core/sound_element.h"
#include "core/sound_format.h"

#include <cstdint>
#include <string>

namespace tovarel {

class FlvExtractor {
public:
    void reset();
    // Header-only: reads and checks the 9-byte header; otherwise the same. False (with
    // failureText()) when the file is not a readable FLV file.
    bool load(const std::string& path, bool headerOnly);
    // Writes the audio track as one file of the target type. True when a file was produced;
    // outputPath() and the sound properties then describe it. On false nothing this call wrote
    // remains on disk and failureText() says why.
    bool extract(const std::string& path, bool toMp3, Progress& progress);
    // Reads the file and describes its audio track without writing anything.
    bool catalogue(const std::string& path, Progress& progress);
    void setOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }
    void setOutputName(std::string name) { outputName_ = std::move(name); }
    void setKeepTiming(bool keep) { keepTiming_ = keep; }

    std::uint8_t version() const { return static_cast<std::uint8_t>(result_.facts.version); }
    std::int32_t sampleRate() const { return static_cast<std::int32_t>(track().sampleRate); }
    std::uint32_t bitsPerSample() const { return track().bitsPerSample; }
    std::int32_t channels() const { return track().channels; }
    std::uint32_t sampleCount() const { return track().sampleCount; }
    const std::string& outputPath() const { return track().path; }
    SoundElement element() const { return track(); }
    bool hasAudio() const { return !result_.sounds.empty(); }
    SoundFormat format() const { return hasAudio() ? result_.sounds.front().origin.format : SoundFormat::PcmNative; }
    std::uint32_t audioTags() const { return hasAudio() ? result_.sounds.front().origin.blocks : 0; }
    const JobResult& result() const { return result_; }
    const Failure& failure() const { return result_.failure; }
    const std::string& failureText() const { return result_.failure.text; }

private:
    const SoundElement& track() const;

    std::string outputFolder_;
    std::string outputName_;
    bool keepTiming_ = false;
    JobResult result_;
};

} // namespace tovarel
