// Encoding decoded sound into a FLAC file.
#include "audio/flac_sink.h"

#include "audio/audio_library.h"

#include <algorithm>

namespace tovarel {

// On failure, libraryMissing_ records the reason, which tells a missing library apart from an
// encoder that would not open.
bool FlacSink::begin(const PcmFormat& format) {
    if (startAudioLibrary() != AudioLibraryStart::Ready) {
        libraryMissing_ = true;
        return false;
    }
    // Always 16-bit, because write widens 8-bit sound before encoding.
    format_ = PcmFormat{format.sampleRate, 16, format.channels};
    encoder_ = createFlacEncoder(output_, static_cast<int>(format.sampleRate), format.channels);
    sourceBits_ = format.bitsPerSample;
    return encoder_ != nullptr;
}

bool FlacSink::write(const std::uint8_t* data, std::size_t frames) {
    if (!encoder_)
        return false;
    frames_ += frames;
    if (sourceBits_ == 16)
        return encoder_->write(reinterpret_cast<const std::int16_t*>(data), frames);
    const std::size_t samples = frames * format_.channels;
    widened_.resize(samples);
    for (std::size_t i = 0; i < samples; ++i)
        widened_[i] = static_cast<std::int16_t>((data[i] - 128) * 256);
    return encoder_->write(widened_.data(), frames);
}

bool FlacSink::finish(const PcmFormat& unheard) {
    // A sound with no samples never ran begin, so it runs here with `unheard` and the file is
    // still completed.
    if (!encoder_ && !begin(unheard))
        return false;
    const bool finished = encoder_->finish();
    encoder_.reset();
    return file_.close() && finished;
}

void FlacSink::describe(SoundElement& element) const { describePcm(element, format_, frames_); }

} // namespace tovarel
