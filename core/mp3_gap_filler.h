// Silent MP3 frames for a gap in a stream that is copied frame by frame: shaped like the stream's
// own frames (version, layer, rate, channels, bitrate), so the file stays one plain MP3 stream.
#pragma once

#include "core/mp3_frame_header.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace tovarel {

class Mp3GapFiller {
public:
    // Notes the whole frames of `data` as they are written: the last one's header, and the last
    // bytes of Layer III main data. A frame that runs past `data` is not noted.
    void noteFrames(const std::uint8_t* data, std::size_t size);
    // The last noted frame's header; none before a frame was noted.
    const std::optional<Mp3FrameHeader>& lastFrame() const { return last_; }
    // Appends `count` silent frames to `out`. A Layer III frame may take main data from the frames
    // before it (the bit reservoir): when `endsGap`, the silent frames end with the main data the
    // stream had before the gap, as far as they hold it, so the frame after the gap still finds
    // what it takes. A long gap is made in pieces, the last one ending it.
    void appendSilentFrames(std::size_t count, std::vector<std::uint8_t>& out, bool endsGap = true) const;

private:
    std::optional<Mp3FrameHeader> last_;
    std::array<std::uint8_t, 4> lastHeader_{};
    std::vector<std::uint8_t> reservoir_; // the last main-data bytes, oldest first
};

} // namespace tovarel
