// Encoding decoded sound into an MP3 file.
#include "audio/mp3_encoding.h"

#include "audio/audio_library.h"
#include "core/mp3_info_frame.h"

#include <array>
#include <algorithm>
#include <climits>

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

// Rows are checked in order, and a source rate takes the first row whose upToRate it does not
// exceed.
constexpr std::array<RateRow, 3> kMp3Rates = {{
    {11025, 11025, 24, 48},
    {22050, 22050, 48, 64},
    {INT32_MAX, 44100, 96, 128},
}};

// Encoded at a time: the encoder takes any count, and this keeps its output buffer small.
constexpr std::size_t kPieceFrames = 4608;

} // namespace

Mp3Settings mp3SettingsFor(int sourceRate, int channels) {
    const bool stereo = channels == 2;
    for (const RateRow& row : kMp3Rates) {
        // For example, 16000 Hz stereo passes 11025, stops at 22050 and gets 22050 Hz, 64 kbps,
        // joint stereo, while 8000 Hz mono gets 11025 Hz, 24 kbps, mono. Any channel count but two
        // counts as mono.
        if (sourceRate <= row.upToRate)
            return {row.outputRate, stereo ? row.stereoKbps : row.monoKbps, stereo ? kJointStereoMode : kMonoMode};
    }
    return {44100, stereo ? 128 : 96, stereo ? kJointStereoMode : kMonoMode};
}

bool Mp3Encoding::begin(const PcmFormat& format) {
    // 8-bit sound goes through the library's converter at the same rate and channels, only to
    // widen it; 16-bit goes to LAME unchanged.
    if (format.bitsPerSample == 8) {
        const int rate = static_cast<int>(format.sampleRate);
        widener_ = createRateConverter(rate, format.channels, 8, rate, format.channels);
        if (!widener_) {
            // Creating the converter can fail for other reasons, so the library is checked to say
            // which.
            libraryMissing_ = startAudioLibrary() != AudioLibraryStart::Ready;
            return false;
        }
    }
    if (!encoder_.open(file_))
        return false;
    // Every encoded byte, including the Info frame's placeholder, is counted into encoded_ for
    // encodedSamples().
    encoder_.watchOutput([this](const std::uint8_t* data, std::size_t size) { encoded_.feed(data, size); });
    channels_ = format.channels;
    const Mp3Settings settings = mp3SettingsFor(static_cast<int>(format.sampleRate), format.channels);
    encoder_.setChannels(format.channels);
    encoder_.setInputSampleRate(static_cast<int>(format.sampleRate));
    encoder_.setVbrTag(gapless_);
    encoder_.setBitrate(settings.kbps);
    encoder_.setOutputSampleRate(settings.outputRate);
    encoder_.setMode(settings.mode);
    if (!encoder_.initParams())
        return false;
    // Read after initParams, once LAME has settled the rate it encodes at.
    outputRate_ = encoder_.outputSampleRate();
    return true;
}

bool Mp3Encoding::write(const std::uint8_t* data, std::size_t frames) {
    received_ += frames;
    if (!widener_)
        return encode(reinterpret_cast<const std::int16_t*>(data), frames);
    widened_.clear();
    // The frames encoded are those the converter gave back: its samples divided by the channel
    // count.
    return widener_->convert(data, frames, widened_) && encodeWidened(widened_.size() / channels_);
}

bool Mp3Encoding::encodeWidened(std::size_t frames) { return encode(widened_.data(), frames); }

bool Mp3Encoding::encode(const std::int16_t* samples, std::size_t frames) {
    // In pieces, so that no piece asks the encoder for more output than its buffer holds.
    for (std::size_t done = 0; done < frames;) {
        const std::size_t count = std::min(kPieceFrames, frames - done);
        // Samples are interleaved, so a piece starts done × channels_ samples in. For example,
        // 10000 frames go as 4608, 4608 and 784.
        const std::int16_t* piece = samples + done * channels_;
        if (!(channels_ == 2 ? encoder_.encodeInterleaved(piece, count) : encoder_.encode(piece, nullptr, count)))
            return false;
        done += count;
    }
    return true;
}

bool Mp3Encoding::finish(const PcmFormat&) {
    bool ok = true;
    if (widener_) { // what the widening still holds
        widened_.clear();
        // Null input with zero frames drains what the converter still holds; the max keeps a zero
        // channel count from dividing by zero.
        ok = widener_->convert(nullptr, 0, widened_) &&
             (widened_.empty() || encodeWidened(widened_.size() / std::max<std::size_t>(channels_, 1)));
    }
    // The encoder closes before the file because its close writes the Info frame at the file's
    // start.
    ok = encoder_.close() && ok;
    return file_.close() && ok;
}

std::uint64_t Mp3Encoding::encodedSamples() const {
    const std::vector<std::uint8_t>& tag = encoder_.tagFrame();
    const auto& first = encoded_.firstFrame();
    const auto info = tag.empty() ? std::nullopt : readMp3InfoFrame(tag.data(), tag.size());
    if (!info || !first)
        return encoded_.samples();
    // The first counted frame is the Info frame, which holds no sound, so its samples are dropped
    // along with the stated delay and padding. For example, 115200 counted samples at 1152 per
    // frame, with delay 576 and padding 624, leave 112848.
    const std::uint64_t trimmed = std::uint64_t{first->samplesPerFrame} + info->delay + info->padding;
    return encoded_.samples() > trimmed ? encoded_.samples() - trimmed : 0;
}

void Mp3Encoding::describe(SoundElement& element) const {
    describePcm(element, {sampleRate(), 16, channels_}, encodedSamples());
}

} // namespace tovarel
