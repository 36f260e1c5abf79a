// The FFmpeg module: the part of the engine that uses FFmpeg, in a shared library loaded only when
// audio has to be decoded, so that the programs start fast and copy MP3 sound without it.
#pragma once

#include "audio/audio_library.h"
#include "audio/audio_source.h"
#include "audio/byte_input.h"
#include "audio/encoded_output.h"
#include "audio/packet_decoder.h"
#include "audio/rate_converter.h"
#include "audio/stream_decoder.h"

#include <cstddef>
#include <cstdint>

namespace tovarel {

// Raised whenever the table or the classes it hands out change shape.
inline constexpr int kFfmpegModuleVersion = 7;
inline constexpr const char* kFfmpegModuleFile = "libtovarel-ffmpeg.so";
inline constexpr const char* kFfmpegModuleEntry = "tovarel_ffmpeg_module";

// The engine's file layer as the module reads through it: every byte FFmpeg decodes comes
// through platform::File, like every other read of the program.
struct ModuleFiles {
    // A file opened for reading, or null.
    void* (*open)(const char* path);
    // Up to `size` bytes into `data`: the count read (less than `size` only at the end of the
    // file, 0 there), or -errno on a read error.
    std::int64_t (*read)(void* file, void* data, std::size_t size);
    // Moves to `offset` from the start: 0, or -errno.
    int (*seek)(void* file, std::uint64_t offset);
    // The file's size in bytes, or -errno.
    std::int64_t (*size)(void* file);
    void (*close)(void* file);
};

// What the module offers, looked up by the name kFfmpegModuleEntry.
struct FfmpegModule {
    int version; // kFfmpegModuleVersion of the module's build
    AudioLibraryStart (*start)();
    bool (*aacDecoderAvailable)();
    // A new FFmpeg-backed source reading through `files` (which must outlive it); the caller owns it.
    AudioSource* (*createSource)(const ModuleFiles* files);
    // A new decoder of packets of the SWF/FLV sound format `formatCode` (7 G.711 A-law, 8 G.711
    // mu-law, 11 Speex at `sampleRate` with `channels`; 10 AAC framed as ADTS, whose headers tell);
    // null when there is none. The caller owns it.
    PacketDecoder* (*createPacketDecoder)(int formatCode, int sampleRate, int channels);
    // A new decoder of the MP3 frames `input` gives (which must outlive it); null when they hold
    // no audio, and then `*readFailed` tells whether reading them failed. The caller owns it.
    StreamDecoder* (*createStreamDecoder)(ByteInput* input, bool* readFailed);
    // A new converter of sound from `inRate` Hz, `inChannels` and `inBits` to 16-bit samples at
    // `outRate` Hz and `outChannels`; null when it cannot be made. The caller owns it.
    RateConverter* (*createRateConverter)(int inRate, int inChannels, int inBits, int outRate, int outChannels);
    // A new FLAC encoder of 16-bit samples at `sampleRate` with `channels`, writing a FLAC file to
    // `output` (which must outlive it); null when it cannot be made. The caller owns it.
    SampleEncoder* (*createFlacEncoder)(ByteOutput* output, int sampleRate, int channels);
    // A new muxer of `stream`'s packets into its standard container, writing to `output` (which
    // must outlive it); null when it cannot be made. The caller owns it.
    PacketMuxer* (*createPacketMuxer)(ByteOutput* output, const MuxedStream* stream);
};

} // namespace tovarel

extern "C" const tovarel::FfmpegModule* tovarel_ffmpeg_module();
