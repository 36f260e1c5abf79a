// MP3 frames for test movies.
#include "tests/support/mp3_frames.h"

#include "core/mp3_frame_header.h"

#include <lame/lame.h>
#include <memory>
#include <stdexcept>

namespace tovarel::testing {

Bytes encodeMp3(const Samples& samples, std::uint32_t rate, int channels, int kbps) {
    // The unique_ptr with lame_close as its deleter frees the encoder on every path, including the
    // throws below.
    const std::unique_ptr<lame_global_flags, decltype(&lame_close)> lame(lame_init(), &lame_close);
    if (!lame)
        throw std::runtime_error("lame_init failed");
    lame_set_in_samplerate(lame.get(), static_cast<int>(rate));
    // Equal input and output rates keep LAME from resampling.
    lame_set_out_samplerate(lame.get(), static_cast<int>(rate));
    lame_set_num_channels(lame.get(), channels);
    lame_set_mode(lame.get(), channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame.get(), kbps);
    // With no VBR information frame and no ID3 tag, the stream holds only audio frames, which
    // splitMp3Frames walks from byte 0.
    lame_set_bWriteVbrTag(lame.get(), 0);
    lame_set_write_id3tag_automatic(lame.get(), 0);
    if (lame_init_params(lame.get()) < 0)
        throw std::runtime_error("lame_init_params failed");

    // Counts sample frames per channel: 2000 interleaved stereo values give 1000.
    const int frames = static_cast<int>(samples.size() / static_cast<std::size_t>(channels));
    // Capacity is 1.25 times the frame count plus 14400 bytes; 8820 frames give 11025 + 14400 =
    // 25425 bytes, which leaves room for the flush as well.
    Bytes out(static_cast<std::size_t>(frames) * 5 / 4 + 7200 * 2);
    // Mono passes the same buffer as both left and right; stereo uses the interleaved call, whose
    // pointer parameter is non-const, hence the cast.
    int written = channels == 1
                      ? lame_encode_buffer(lame.get(), samples.data(), samples.data(), frames, out.data(),
                                           static_cast<int>(out.size()))
                      : lame_encode_buffer_interleaved(lame.get(), const_cast<short*>(samples.data()), frames,
                                                       out.data(), static_cast<int>(out.size()));
    if (written < 0)
        throw std::runtime_error("lame_encode_buffer failed");
    // The flush writes the frames LAME still holds right after the bytes already written, into the
    // space that is left.
    const int flushed = lame_encode_flush(lame.get(), out.data() + written, static_cast<int>(out.size()) - written);
    if (flushed < 0)
        throw std::runtime_error("lame_encode_flush failed");
    out.resize(static_cast<std::size_t>(written + flushed));
    return out;
}

// Each parsed header gives the frame's length, and the next frame starts immediately after it.
std::vector<Bytes> splitMp3Frames(const Bytes& stream) {
    std::vector<Bytes> frames;
    std::size_t offset = 0;
    while (offset < stream.size()) {
        const auto header = parseMp3FrameHeader(stream.data() + offset, stream.size() - offset);
        // Stops at an unparseable header or at a frame that runs past the end; any partial tail is
        // dropped.
        if (!header || header->frameLength > stream.size() - offset)
            break;
        frames.emplace_back(stream.begin() + static_cast<long>(offset),
                            stream.begin() + static_cast<long>(offset + header->frameLength));
        offset += header->frameLength;
    }
    return frames;
}

} // namespace tovarel::testing
