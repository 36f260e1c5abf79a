// Decoded samples without their first and last frames.
#include "audio/trimming_sink.h"

#include <algorithm>

namespace tovarel {

bool TrimmingSink::begin(const PcmFormat& format) {
    frameBytes_ = format.frameBytes();
    return sink_.begin(format);
}

bool TrimmingSink::write(const std::uint8_t* data, std::size_t frames) {
    // The head is dropped across calls: with 1000 to drop, a 600-frame write passes nothing on and
    // leaves 400.
    const std::size_t dropped = static_cast<std::size_t>(std::min<std::uint64_t>(head_, frames));
    head_ -= dropped;
    data += dropped * frameBytes_;
    frames -= dropped;
    if (frames == 0)
        return true;
    if (tail_ == 0)
        return sink_.write(data, frames);
    held_.insert(held_.end(), data, data + frames * frameBytes_);
    const std::size_t heldFrames = held_.size() / frameBytes_;
    if (heldFrames <= tail_)
        return true;
    // All but the last `tail` held frames go on; e.g. tail 100 with 350 held writes 250 and keeps
    // 100, and whatever is still held when the sound ends is never written.
    const std::size_t due = heldFrames - static_cast<std::size_t>(tail_);
    const bool written = sink_.write(held_.data(), due);
    held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(due * frameBytes_));
    return written;
}

} // namespace tovarel
