// One LAME encoder writing into an open file: 16-bit PCM in, MPEG audio frames out.
#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

struct lame_global_struct;

namespace tovarel {

class Mp3EncoderSink {
public:
    // Room for the largest output of one encode or flush call.
    static constexpr std::size_t kBufferSize = 147456;

    Mp3EncoderSink();
    virtual ~Mp3EncoderSink();
    Mp3EncoderSink(const Mp3EncoderSink&) = delete;
    Mp3EncoderSink& operator=(const Mp3EncoderSink&) = delete;

    // Creates the encoder, which writes into `output` (an open file, which must outlive the sink).
    // An open sink is closed first.
    bool open(platform::File& output);
    // n <= 0 becomes 1, n > 2 becomes 2.
    void setChannels(int channels);
    void setInputSampleRate(int hertz);
    // With `on`, the file starts with LAME's Info frame (its length, encoder delay and padding, so
    // that decoders play exactly the samples encoded): the file must be written from its start.
    // Without, it holds bare audio frames.
    void setVbrTag(bool on);
    // Clamped to 8 .. 320 kbps; the VBR minimum follows the value LAME accepted.
    void setBitrate(int kbps);
    void setOutputSampleRate(int hertz);
    // 0 stereo, 1 joint stereo, 3 mono; anything else becomes 0.
    void setMode(int mode);
    bool initParams();
    // Encodes `count` samples per channel (`right` is read only for two channels) and writes what
    // LAME returns; false on an encoder error or a write error.
    bool encode(const std::int16_t* left, const std::int16_t* right, std::size_t count);
    // The same for interleaved stereo samples.
    bool encodeInterleaved(const std::int16_t* samples, std::size_t count);
    // Flushes the encoder's last frames into the file and releases the encoder (the file stays
    // open, its owner's). False when any write of the file failed (it is then incomplete). Closing
    // a closed sink does nothing.
    bool close();
    // True once a write of the file failed.
    bool writeFailed() const { return file_ != nullptr && file_->writeFailed(); }
    // The Info frame written at the start of the file by close(), when there is one.
    const std::vector<std::uint8_t>& tagFrame() const { return tagFrame_; }
    // Called with every piece of encoded bytes as it is written (the Info frame's first form too).
    void watchOutput(std::function<void(const std::uint8_t*, std::size_t)> watch) { watch_ = std::move(watch); }
    // The rate LAME encodes at (valid after initParams).
    int outputSampleRate() const;

    // For tests: what the encoder was set to.
    int channels() const;
    int bitrate() const;
    int mode() const;

private:
    bool put(int written);

    platform::File* file_ = nullptr;
    lame_global_struct* encoder_ = nullptr;
    std::function<void(const std::uint8_t*, std::size_t)> watch_;
    std::unique_ptr<std::uint8_t[]> buffer_;
    bool vbrTag_ = true; // LAME's own default
    std::vector<std::uint8_t> tagFrame_;
};

} // namespace tovarel
