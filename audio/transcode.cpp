// The transcoding pipeline.
#include "audio/transcode.h"

#include "audio/ffmpeg_audio_source.h"
#include "audio/mp3_encoder_sink.h"
#include "audio/resampler.h"
#include "audio/wav_writer.h"
#include "platform/file_system.h"

#include <array>
#include <functional>

namespace tovarel {
namespace {

constexpr int kMonoMode = 3;
constexpr int kJointStereoMode = 1;

struct RateRow {
    int upToRate; // source rates up to and including this one
    int outputRate;
    int monoKbps;
    int stereoKbps;
};

constexpr std::array<RateRow, 3> kMp3Rates = {{
    {11025, 11025, 24, 48},
    {22050, 22050, 48, 64},
    {INT32_MAX, 44100, 96, 128},
}};

void report(Progress& progress, std::uint64_t position) {
    progress.setPhasePosition(position);
    progress.pump();
}

// Pulls 16-bit blocks from an open source, widening 8-bit samples, and hands each to `consume`
// until the source ends (true), `consume` fails or the user cancels (false). Progress follows
// the source's position.
bool pumpBlocks(AudioSource& source, Progress& progress,
                const std::function<bool(const std::int16_t*, const std::int16_t*, std::size_t)>& consume) {
    const bool eightBit = source.getBitsPerSample() == 8;
    std::array<std::uint8_t, kAudioBlockFrames> rawLeft{}, rawRight{};
    std::array<std::int16_t, kAudioBlockFrames> left{}, right{};
    Resampler widener;
    widener.inChannels = widener.outChannels = source.getOutputChannels();
    widener.inRate = widener.outRate = source.getSampleRate();
    widener.inBits = 8;
    widener.outBits = 16;

    report(progress, source.getPosition());
    while (!progress.cancelled()) {
        const int count = eightBit ? source.read(rawLeft.data(), rawRight.data()) : source.read(left.data(), right.data());
        if (count <= 0) {
            report(progress, source.getLength());
            return true;
        }
        std::size_t samples = static_cast<std::size_t>(count);
        if (eightBit && !widener.convert(rawLeft.data(), rawRight.data(), samples, left.data(), right.data(), samples))
            return false;
        if (!consume(left.data(), right.data(), samples))
            return false;
        report(progress, source.getPosition());
    }
    return false;
}

} // namespace

Mp3Settings mp3SettingsFor(int sourceRate, int channels) {
    const bool stereo = channels == 2;
    for (const RateRow& row : kMp3Rates) {
        if (sourceRate <= row.upToRate)
            return {row.outputRate, stereo ? row.stereoKbps : row.monoKbps, stereo ? kJointStereoMode : kMonoMode};
    }
    return {44100, stereo ? 128 : 96, stereo ? kJointStereoMode : kMonoMode};
}

bool convertToMp3(const std::string& sourcePath, const std::string& targetPath, int* outSampleRate, Progress& progress) {
    FfmpegAudioSource source;
    if (!source.open(sourcePath, 0))
        return false;
    progress.beginPhase(source.getLength(), kConvertingToMp3);
    progress.pump();

    Mp3EncoderSink sink;
    if (!sink.open(targetPath))
        return false;
    const int channels = source.getOutputChannels();
    const Mp3Settings settings = mp3SettingsFor(source.getSampleRate(), channels);
    sink.setChannels(channels);
    sink.setInputSampleRate(source.getSampleRate());
    sink.disableVbrTag();
    sink.setBitrate(settings.kbps);
    sink.setOutputSampleRate(settings.outputRate);
    sink.setMode(settings.mode);

    bool ok = sink.initParams() &&
              pumpBlocks(source, progress, [&](const std::int16_t* left, const std::int16_t* right, std::size_t count) {
                  return sink.encode(left, channels == 2 ? right : nullptr, count);
              });
    const int producedRate = sink.outputSampleRate();
    ok = sink.close() && ok; // the last frames are written here, so a full disk shows here too
    source.close();
    if (!ok) {
        platform::removeFile(targetPath);
        return false;
    }
    if (outSampleRate)
        *outSampleRate = producedRate;
    return true;
}

bool convertToWav(const std::string& sourcePath, const std::string& targetPath, Progress& progress) {
    FfmpegAudioSource source;
    if (!source.open(sourcePath, 0))
        return false;
    progress.beginPhase(source.getLength(), kConvertingToWav);
    progress.pump();

    WavWriter writer;
    const bool stereo = source.getOutputChannels() == 2;
    if (!writer.open(targetPath, stereo, 16, static_cast<std::uint32_t>(source.getSampleRate())))
        return false;
    bool ok = pumpBlocks(source, progress, [&](const std::int16_t* left, const std::int16_t* right, std::size_t count) {
        return writer.write(left, right, count);
    });
    source.close();
    ok = writer.close() && ok;
    if (!ok)
        platform::removeFile(targetPath);
    return ok;
}

} // namespace tovarel
