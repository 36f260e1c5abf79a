// Where silence belongs in a sound whose pieces arrive over time, so that the file keeps the
// timing the movie or clip played it with.
#pragma once

#include <cstdint>
#include <optional>

namespace tovarel {

// An SWF stream sound: its blocks arrive frame by frame on their timeline. A running tally of the
// samples delivered against the samples due tells a real gap (frames without blocks after the
// samples delivered were used up) from blocks clumped into alternate frames (no gap): silence is
// owed only for a real gap, and only as much as brings the tally back to what is due.
class StreamBlockTiming {
public:
    // `frameRateFixed` is the movie's 8.8 frame rate; 0 gives no gaps.
    explicit StreamBlockTiming(std::uint16_t frameRateFixed) : frameRateFixed_(frameRateFixed) {}

    // A ShowFrame of the stream's timeline: the current frame ends.
    void frameShown();
    // The samples of silence owed before a block arriving in the current frame, the stream
    // playing at `sampleRate`; the file starts at the first block.
    std::uint64_t silenceBeforeBlock(std::uint32_t sampleRate);
    // Samples written for the stream, silence and blocks alike (MP3 silence is rounded to frames).
    void wrote(std::uint64_t samples) { delivered_ += samples; }

private:
    // Samples due from the first block's frame to the start of `frame`.
    std::uint64_t dueAt(std::uint64_t frame) const;

    std::uint16_t frameRateFixed_;
    std::uint32_t sampleRate_ = 0;
    std::uint64_t frame_ = 0; // frames of the timeline shown so far: the current frame's index
    std::optional<std::uint64_t> firstFrame_;
    std::uint64_t delivered_ = 0;
    bool blockThisFrame_ = false;
    bool gap_ = false; // a frame passed with nothing left to play
};

// An FLV track: each tag carries its time in milliseconds, counted from the first audio tag.
// Silence is owed where a tag starts later than the samples before it end, by more than the
// rounding of the timestamps.
class TimestampTiming {
public:
    // The samples of silence owed before a tag stamped `milliseconds`, the track at `sampleRate`.
    std::uint64_t silenceBeforeTag(std::uint32_t milliseconds, std::uint32_t sampleRate);
    void wrote(std::uint64_t samples) { delivered_ += samples; }

private:
    std::optional<std::uint32_t> first_;
    std::uint64_t delivered_ = 0;
};

} // namespace tovarel
