// A sound brought to the soundtrack's form as it is decoded.
#include "audio/prepared_sound.h"

#include "audio/audio_library.h"

#include <algorithm>

namespace tovarel {

bool PreparedSink::begin(const PcmFormat& format) {
    format_ = format;
    // Converts to the soundtrack's rate, 16-bit, in 2 channels.
    converter_ = createRateConverter(static_cast<int>(format.sampleRate), format.channels, format.bitsPerSample,
                                     static_cast<int>(kSoundtrackRate), 2);
    converterMissing_ = !converter_;
    return converter_ != nullptr;
}

bool PreparedSink::put() {
    // converted_ holds interleaved stereo values, two per frame.
    prepared_.frames += converted_.size() / 2;
    return converted_.empty() || file_.write(converted_.data(), converted_.size() * sizeof(std::int16_t));
}

bool PreparedSink::write(const std::uint8_t* data, std::size_t frames) {
    received_ += frames;
    // For example, with 1000 frames to skip, a 600-frame write is dropped whole (400 left). The
    // next 600-frame write converts its last 200. received_ counts skipped frames too.
    const std::size_t skipped = static_cast<std::size_t>(std::min<std::uint64_t>(skip_, frames));
    skip_ -= skipped;
    if (skipped == frames)
        return true;
    converted_.clear();
    return converter_->convert(data + skipped * format_.frameBytes(), frames - skipped, converted_) && put();
}

bool PreparedSink::finish() {
    converted_.clear();
    // Without a converter there is nothing to drain. The file is closed even when the drain fails.
    const bool drained = !converter_ || (converter_->convert(nullptr, 0, converted_) && put());
    return file_.close() && drained;
}

} // namespace tovarel
