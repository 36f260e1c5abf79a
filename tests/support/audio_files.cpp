// Small audio files for tests.
#include "tests/support/audio_files.h"

#include "audio/audio_library.h"
#include "audio/wav_sink.h"
#include "tests/support/swf_builder.h"

#include <cstring>
#include <stdexcept>

namespace tovarel::testing {
namespace {

// Prepends a WAV header sized from the data to the raw sample bytes and writes the file. It throws
// on a write failure instead of returning a flag.
void writeWav(const std::string& path, const std::uint8_t* data, std::size_t size, int channels, int bits, std::uint32_t rate) {
    const auto header = wavHeader(channels == 2, static_cast<std::uint16_t>(bits), rate, static_cast<std::uint32_t>(size));
    Bytes file(header.begin(), header.end());
    file.insert(file.end(), data, data + size);
    if (!writeFile(path, file))
        throw std::runtime_error("cannot write " + path);
}

} // namespace

void writeWav16(const std::string& path, const Samples& interleaved, int channels, std::uint32_t rate) {
    // The samples are turned into bytes first, so the header size counts bytes, not samples.
    const Bytes bytes = littleEndianBytes(interleaved);
    writeWav(path, bytes.data(), bytes.size(), channels, 16, rate);
}

void writeWav8(const std::string& path, const std::vector<std::uint8_t>& interleaved, int channels, std::uint32_t rate) {
    writeWav(path, interleaved.data(), interleaved.size(), channels, 8, rate);
}

// Copies bytes straight into the samples, so each pair is read in the host's byte order. An odd
// trailing byte is dropped.
Samples samplesFromBytes(const std::vector<std::uint8_t>& bytes) {
    Samples samples(bytes.size() / 2);
    // The copy is skipped for empty input, where data() need not point anywhere usable.
    if (!samples.empty())
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

Samples decodeSoundFile(const std::string& path) {
    Samples out;
    const auto source = createAudioSource();
    // Only an open result of 1 counts as success. Anything else returns the empty vector.
    if (!source || source->open(path, 0) != 1)
        return out;
    std::int16_t left[kAudioBlockFrames], right[kAudioBlockFrames];
    // Reads blocks until read returns zero or less. Right-channel samples are appended only when
    // the source outputs two channels.
    for (int count; (count = source->read(left, right)) > 0;) {
        for (int i = 0; i < count; ++i) {
            out.push_back(left[i]);
            if (source->getOutputChannels() == 2)
                out.push_back(right[i]);
        }
    }
    return out;
}

} // namespace tovarel::testing
