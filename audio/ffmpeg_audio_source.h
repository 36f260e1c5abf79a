// An AudioSource over FFmpeg: any file FFmpeg decodes (WAV, MP3, ADTS AAC...) as 16-bit PCM, or
// 8-bit for 8-bit PCM files, with an exact decoded length.
#pragma once

#include "audio/audio_source.h"

#include <memory>

namespace tovarel {

class FfmpegAudioSource final : public AudioSource {
public:
    FfmpegAudioSource();
    ~FfmpegAudioSource() override;
    FfmpegAudioSource(const FfmpegAudioSource&) = delete;
    FfmpegAudioSource& operator=(const FfmpegAudioSource&) = delete;

    void close() override;
    // Opens the file's best audio stream. The decoded length is counted exactly before decoding
    // starts, by walking the file's packets once (WAV: from the PCM data size; MP3: from each
    // frame header; ADTS: from each frame header), less the samples the file says to skip.
    // Fails (0) for files without audio or with a decoded length of 0.
    int open(const std::string& path, int reserved) override;
    // Several channels: the first two become left and right.
    int read(void* left, void* right) override;

private:
    struct Stream;
    std::unique_ptr<Stream> stream_;
};

} // namespace tovarel
