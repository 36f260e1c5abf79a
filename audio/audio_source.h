// The abstract decoder the transcoding pipeline pulls PCM from, in blocks of at most 1152 frames
// with separate left and right buffers. Header-only: the FFmpeg module implements it too.
#pragma once

#include <cstdint>
#include <string>

namespace tovarel {

inline constexpr int kAudioBlockFrames = 1152; // one MP3 frame's worth of samples per channel

class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Releases the stream; properties stay readable until the next open.
    virtual void close() = 0;
    // Opens a file for decoding; 1 when opened (the second argument is reserved, pass 0). Opening
    // on an open source closes the old stream first.
    virtual int open(const std::string& path, int reserved) = 0;
    // Delivers up to 1152 samples per channel into `left` (and `right` for stereo output), each
    // sample of getBitsPerSample() bits; returns the count per channel, 0 at the end or on error
    // (failed() tells which).
    virtual int read(void* left, void* right) = 0;

    // Decoded length of the whole stream in bytes (all source channels).
    virtual std::uint64_t getLength() const { return length_; }
    // Decoded bytes delivered so far, in the unit of getLength().
    virtual std::uint64_t getPosition() const { return position_; }
    virtual std::int32_t getDuration() const { return durationSeconds_; }
    virtual std::int32_t getSourceChannels() const { return sourceChannels_; }
    // 1 for mono sources, 2 otherwise: what read delivers.
    virtual std::int32_t getOutputChannels() const { return outputChannels_; }
    virtual std::int32_t getSampleRate() const { return sampleRate_; }
    virtual std::int32_t getBitsPerSample() const { return bitsPerSample_; }
    virtual std::int32_t getBitrate() const { return bitrateKbps_; }
    // True when the last open or read stopped at a failure (the file could not be read to its
    // end, the decoder broke down) rather than at the end of the stream: what was delivered is
    // not the whole sound. Each open starts afresh.
    virtual bool failed() const { return failed_; }

protected:
    // Every number 0, not failed.
    void resetProperties() {
        length_ = position_ = 0;
        durationSeconds_ = sampleRate_ = sourceChannels_ = outputChannels_ = 0;
        bitsPerSample_ = bytesPerSample_ = bitrateKbps_ = 0;
        failed_ = false;
    }

    std::uint64_t length_ = 0;
    std::uint64_t position_ = 0;
    std::int32_t durationSeconds_ = 0;
    std::int32_t sampleRate_ = 0;
    std::int32_t sourceChannels_ = 0;
    std::int32_t outputChannels_ = 0;
    std::int32_t bitsPerSample_ = 0;
    std::int32_t bytesPerSample_ = 0;
    std::int32_t bitrateKbps_ = 0;
    bool failed_ = false;
};

// Kilobits per second of a file: its size over its duration, rounded to the nearest whole number;
// the uncompressed rate (channels x bits x rate / 1000) when the size or the duration is unknown.
inline std::int32_t audioBitrateKbps(std::uint64_t fileBytes, double seconds, std::int32_t channels,
                                     std::int32_t bitsPerSample, std::int32_t sampleRate) {
    if (seconds > 0 && fileBytes > 0)
        return static_cast<std::int32_t>(static_cast<double>(fileBytes) / (seconds * 125) + 0.5);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(channels) * static_cast<std::uint32_t>(bitsPerSample) *
                                     static_cast<std::uint32_t>(sampleRate) / 1000u);
}

} // namespace tovarel
