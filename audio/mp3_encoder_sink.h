// One LAME encoder and its output file: 16-bit PCM in, MPEG audio frames out.
#pragma once

#include "platform/file.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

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

    // Creates the new file `path` (an existing file is never replaced) and the encoder; on failure
    // nothing of this call is left on disk. An open sink is closed first.
    bool open(const std::string& path);
    // n <= 0 becomes 1, n > 2 becomes 2.
    void setChannels(int channels);
    void setInputSampleRate(int hertz);
    // No VBR information ("Xing"/"Info") frame: the file holds bare audio frames.
    void disableVbrTag();
    // Clamped to 8 .. 320 kbps; the VBR minimum follows the value LAME accepted.
    void setBitrate(int kbps);
    void setOutputSampleRate(int hertz);
    // 0 stereo, 1 joint stereo, 3 mono; anything else becomes 0.
    void setMode(int mode);
    bool initParams();
    // Encodes `count` samples per channel (`right` is read only for two channels) and writes what
    // LAME returns; false on an encoder error or a write error.
    bool encode(const std::int16_t* left, const std::int16_t* right, std::size_t count);
    // Flushes the encoder's last frames, closes the file, releases the encoder. False when any
    // write of the file failed (the file is then incomplete). Closing a closed sink does nothing.
    bool close();
    // True once a write of the file failed; errno of the failed open or write.
    bool writeFailed() const { return file_.writeFailed(); }
    int error() const { return file_.error(); }
    // The rate LAME encodes at (valid after initParams).
    int outputSampleRate() const;

    // For tests: what the encoder was set to.
    int channels() const;
    int bitrate() const;
    int mode() const;

private:
    platform::File file_;
    lame_global_struct* encoder_ = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer_;
};

} // namespace tovarel
