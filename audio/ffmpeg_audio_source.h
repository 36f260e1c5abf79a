// An AudioSource over FFmpeg: any file FFmpeg decodes (WAV, MP3, ADTS AAC...) as 16-bit PCM, or
// 8-bit for 8-bit PCM files, with an exact decoded length. Files are read through the engine's
// file layer.
#pragma once

#include "audio/audio_source.h"
#include "audio/ffmpeg_module.h"

#include <memory>

namespace tovarel {

class FfmpegAudioSource final : public AudioSource {
public:
    // Reads files through `files`, which must outlive the source.
    explicit FfmpegAudioSource(const ModuleFiles& files);
    ~FfmpegAudioSource() override;
    FfmpegAudioSource(const FfmpegAudioSource&) = delete;
    FfmpegAudioSource& operator=(const FfmpegAudioSource&) = delete;

    void close() override;
    // Opens the file's best audio stream. The decoded length is counted exactly before decoding
    // starts, by walking the file's packets once (WAV: from the PCM data size; MP3: from each
    // frame header; ADTS: from each frame header), less the samples the file says to skip.
    // Fails (0) for files without audio or with a decoded length of 0, and when a read of the
    // file fails (then failed() is true).
    int open(const std::string& path, int reserved) override;
    // Several channels: the first two become left and right. Frames whose layout or rate
    // differs from the stream's (an MP3 that turns from mono to stereo) are converted to it.
    // Only the end of the file ends the stream; a failed read of the file fails it. A packet
    // the decoder rejects as damaged is skipped, as players skip it.
    int read(void* left, void* right) override;

private:
    struct Stream;
    const ModuleFiles& files_;
    std::unique_ptr<Stream> stream_;
};

} // namespace tovarel
