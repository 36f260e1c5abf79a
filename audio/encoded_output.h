// Files the FFmpeg module writes for the engine: decoded samples encoded to FLAC, or a sound's
// coded packets put unchanged into their standard container (AAC into MP4, Speex into Ogg). The
// bytes go out through a ByteOutput, that is through the engine's own file. Header-only, like
// AudioSource.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovarel {

// Where the module's bytes go: a file the engine created and owns.
class ByteOutput {
public:
    virtual ~ByteOutput() = default;
    // Writes all `size` bytes at the current position: 0, or -errno.
    virtual int write(const std::uint8_t* data, std::size_t size) = 0;
    // Moves to `offset` from the start (muxers go back to fill in sizes): 0, or -errno.
    virtual int seek(std::uint64_t offset) = 0;
};

// Samples encoded into a file as they come.
class SampleEncoder {
public:
    virtual ~SampleEncoder() = default;
    // Interleaved 16-bit samples; false when the encoder or the output failed.
    virtual bool write(const std::int16_t* samples, std::size_t frames) = 0;
    // Encodes what is held back and completes the file (its header then tells the length).
    virtual bool finish() = 0;
};

// The codecs whose packets go into a container unchanged.
enum class MuxedCodec : int {
    Aac = 0,   // raw AAC frames into MP4 (.m4a); `config` is the AudioSpecificConfig
    Speex = 1, // Speex packets into Ogg (.spx); `config` is the 80-byte Speex header
};

struct MuxedStream {
    MuxedCodec codec = MuxedCodec::Aac;
    int sampleRate = 0; // the rate packet durations are counted at
    int channels = 0;
    const std::uint8_t* config = nullptr;
    std::size_t configSize = 0;
};

// Coded packets put into a container as they are.
class PacketMuxer {
public:
    virtual ~PacketMuxer() = default;
    // One packet, playing `samples` sample frames; false when the muxer or the output failed.
    virtual bool write(const std::uint8_t* data, std::size_t size, std::uint32_t samples) = 0;
    // Completes the container (its index and lengths).
    virtual bool finish() = 0;
};

} // namespace tovarel
