// The outline of a whole sound for drawing: the lowest and highest sample of each of a fixed
// number of equal stretches (columns), computed a few blocks at a time so that a window can work
// on it between events. Only one block of samples is held at a time.
#pragma once

#include "audio/audio_source.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tovarel {

// The extremes of one column, as 16-bit samples (8-bit sound is widened: (byte - 128) * 256).
struct WaveformPeak {
    std::int16_t min = 0;
    std::int16_t max = 0;
    friend bool operator==(const WaveformPeak&, const WaveformPeak&) = default;
};

class WaveformPeaks {
public:
    // The most columns a sound is divided into.
    static constexpr int kMaxColumns = 1 << 16;

    WaveformPeaks() = default;
    WaveformPeaks(const WaveformPeaks&) = delete;
    WaveformPeaks& operator=(const WaveformPeaks&) = delete;

    // Starts over on the file `path`, decoded by `source`, divided into `columns` columns (1 to
    // kMaxColumns; fewer when the sound has fewer frames than that). False, with no columns and
    // nothing left to do, when there is no source, the file does not open or holds no sound.
    bool open(std::unique_ptr<AudioSource> source, const std::string& path, int columns);

    // Decodes at most `maxBlocks` blocks (of up to kAudioBlockFrames frames) and completes the
    // columns they finish. True while work remains; false once the sound is done (or nothing
    // is open). Frames past the announced length are left out; a sound that ends before it is
    // silent for the rest of its columns. The file is closed when the work is done.
    bool step(int maxBlocks);
    bool finished() const { return !source_; }

    // The completed columns, from the start of the sound: columnCount() of them once finished.
    // Stereo columns hold the extremes of both channels.
    std::span<const WaveformPeak> peaks() const { return peaks_; }
    // How many columns the sound is divided into.
    int columnCount() const { return columns_; }

    // The announced length of the sound, in frames, and its frames a second.
    std::uint64_t totalFrames() const { return totalFrames_; }
    int sampleRate() const { return sampleRate_; }

private:
    int readBlock();
    void addFrames(int count);
    void completeColumn();
    void finish();

    std::unique_ptr<AudioSource> source_; // set while work remains
    std::vector<WaveformPeak> peaks_;     // the completed columns
    int columns_ = 0;
    std::uint64_t totalFrames_ = 0;
    std::uint64_t framesRead_ = 0;
    std::uint64_t columnEnd_ = 0; // the first frame past the column being filled
    WaveformPeak current_{};
    bool currentEmpty_ = true;
    int sampleRate_ = 0;
    int bitsPerSample_ = 16;
    bool stereo_ = false;
    std::array<std::int16_t, kAudioBlockFrames> left_{}, right_{};      // the block being added
    std::array<std::uint8_t, kAudioBlockFrames> rawLeft_{}, rawRight_{}; // an 8-bit block as read
};

} // namespace tovarel
