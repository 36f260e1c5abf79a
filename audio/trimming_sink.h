// Passes decoded samples on without the first `head` and the last `tail` frames: MP3 decoded to
// exactly the range a movie plays of it. The last frames are held back until more come or the
// sound ends, so the sound's length need not be known.
#pragma once

#include "audio/pcm_sink.h"

#include <cstdint>
#include <vector>

namespace tovarel {

class TrimmingSink final : public PcmSink {
public:
    TrimmingSink(PcmSink& sink, std::uint64_t head, std::uint64_t tail) : sink_(sink), head_(head), tail_(tail) {}

    bool begin(const PcmFormat& format) override;
    bool write(const std::uint8_t* data, std::size_t frames) override;
    std::uint64_t frames() const override { return sink_.frames(); }

private:
    PcmSink& sink_;
    std::uint64_t head_; // frames still to drop
    std::uint64_t tail_;
    std::size_t frameBytes_ = 0;
    std::vector<std::uint8_t> held_; // at most the last `tail` frames, once passed on is due
};

} // namespace tovarel
