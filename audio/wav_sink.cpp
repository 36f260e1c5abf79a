// Writing decoded sound into a WAV file.
#include "audio/wav_sink.h"

#include "audio/wav_writer.h"

namespace tovarel {

bool WavSink::begin(const PcmFormat& format) {
    format_ = format;
    begun_ = true;
    return writeWavHeaderInto(file_, format.channels == 2, format.bitsPerSample, format.sampleRate);
}

bool WavSink::write(const std::uint8_t* data, std::size_t frames) {
    frames_ += frames;
    return file_.write(data, frames * format_.frameBytes());
}

bool WavSink::finish(const PcmFormat& unheard) {
    if (!begun_ && !begin(unheard))
        return false;
    return finishWavFile(file_);
}

} // namespace tovarel
