// One audio stream of a demuxer, decoded frame by frame into packed samples of one form. Part of
// the FFmpeg module: the file source and the stream decoder both decode through it.
#pragma once

#include "audio/ffmpeg_frame_converter.h"
#include "audio/ffmpeg_handles.h"
#include "audio/ffmpeg_input.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace tovarel {

// A decoder error about the packet (damaged, or using a feature the decoder lacks) rather than
// about the decoder itself (out of memory, a bug): the packet is skipped, as players skip it.
bool isPacketDamage(int error);

class DemuxedStream {
public:
    // Decodes stream `streamIndex` of `input` (described by `parameters`) into frames of the
    // stream's layout and rate, packed `format`; null when its decoder does not open.
    static std::unique_ptr<DemuxedStream> open(std::unique_ptr<Input> input, int streamIndex,
                                               const AVCodecParameters& parameters, AVSampleFormat format);

    // Decodes until at least `wanted` frames are pending or the stream has ended or failed. Only
    // the end of the input ends the stream; a failed read of it fails the stream. A packet the
    // decoder rejects as damaged is skipped.
    void fill(std::size_t wanted);
    // The decoded frames not taken yet, interleaved; take() removes `frames` of them.
    const std::uint8_t* pending() const { return pending_.data() + pendingStart_; }
    std::size_t pendingFrames() const { return (pending_.size() - pendingStart_) / converter_.frameBytes(); }
    void take(std::size_t frames) { pendingStart_ += frames * converter_.frameBytes(); }
    bool ended() const { return ended_; }
    bool failed() const { return failed_; }
    int channels() const { return converter_.channels(); }
    int rate() const { return converter_.rate(); }
    std::size_t frameBytes() const { return converter_.frameBytes(); }

private:
    DemuxedStream() = default;
    void finish(bool failure);

    std::unique_ptr<Input> input_;
    CodecPtr codec_;
    FrameConverter converter_;
    PacketPtr packet_{av_packet_alloc()};
    FramePtr frame_{av_frame_alloc()};
    int streamIndex_ = -1;
    bool demuxerDone_ = false;
    bool ended_ = false; // at the end of the stream, or failed
    bool failed_ = false;
    int decoderErrorsInARow_ = 0;
    std::vector<std::uint8_t> pending_;
    std::size_t pendingStart_ = 0;
};

} // namespace tovarel
