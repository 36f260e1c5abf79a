// The tallies that place silence in stream sounds and FLV tracks.
#include "core/stream_timing.h"

namespace tovarel {
namespace {

// Timestamps are whole milliseconds, and a tag's samples rarely fill a whole number of them: a
// tag up to this late is on time.
constexpr std::uint64_t kTimestampSlackMs = 2;

} // namespace

void StreamBlockTiming::frameShown() {
    // An empty frame whose start found every delivered sample already due: nothing was left to play.
    if (firstFrame_ && !blockThisFrame_ && delivered_ <= dueAt(frame_))
        gap_ = true;
    ++frame_;
    blockThisFrame_ = false;
}

std::uint64_t StreamBlockTiming::silenceBeforeBlock(std::uint32_t sampleRate) {
    blockThisFrame_ = true;
    if (!firstFrame_) {
        firstFrame_ = frame_;
        sampleRate_ = sampleRate;
        return 0;
    }
    if (!gap_)
        return 0;
    gap_ = false;
    const std::uint64_t due = dueAt(frame_);
    return due > delivered_ ? due - delivered_ : 0;
}

std::uint64_t StreamBlockTiming::dueAt(std::uint64_t frame) const {
    if (frameRateFixed_ == 0 || !firstFrame_)
        return 0;
    // frames / (rate / 256) seconds, in whole samples.
    return (frame - *firstFrame_) * sampleRate_ * 256 / frameRateFixed_;
}

std::uint64_t TimestampTiming::silenceBeforeTag(std::uint32_t milliseconds, std::uint32_t sampleRate) {
    if (!first_) {
        first_ = milliseconds;
        return 0;
    }
    if (milliseconds <= *first_)
        return 0; // a timestamp going back (joined recordings) owes nothing
    const std::uint64_t elapsed = milliseconds - *first_;
    if (elapsed <= kTimestampSlackMs)
        return 0;
    const std::uint64_t due = (elapsed - kTimestampSlackMs) * sampleRate / 1000;
    if (due <= delivered_)
        return 0;
    // Late by more than the slack: the whole gap is silence.
    return elapsed * sampleRate / 1000 - delivered_;
}

} // namespace tovarel
