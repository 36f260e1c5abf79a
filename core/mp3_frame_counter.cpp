// Counts the frames and samples of an MP3 stream fed in pieces.
#include "core/mp3_frame_counter.h"

#include <algorithm>

namespace tovarel {

void Mp3FrameCounter::feed(const std::uint8_t* data, std::size_t size) {
    std::size_t offset = 0;
    while (offset < size) {
        if (skip_ > 0) {
            const std::size_t step = std::min(skip_, size - offset);
            skip_ -= step;
            offset += step;
            continue;
        }
        // Gather the four header bytes, which may come from two pieces.
        while (carried_ < carry_.size() && offset < size)
            carry_[carried_++] = data[offset++];
        if (carried_ < carry_.size())
            return;
        if (const auto header = parseMp3FrameHeader(carry_.data(), carry_.size())) {
            if (!first_)
                first_ = header;
            ++frames_;
            samples_ += header->samplesPerFrame;
            skip_ = header->frameLength - carry_.size();
            carried_ = 0;
        } else {
            // Not a frame: drop one byte and look again.
            std::copy(carry_.begin() + 1, carry_.end(), carry_.begin());
            --carried_;
        }
    }
}

} // namespace tovarel
