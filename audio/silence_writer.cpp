// Silence in MP3 frames or WAV samples.
#include "audio/silence_writer.h"

#include <algorithm>
#include <vector>

namespace tovarel {
namespace {

constexpr std::size_t kPiece = 64 * 1024; // bytes of silence written at a time

std::uint64_t writeMp3Silence(SoundOutput& output, SoundFile& sound, const Mp3GapFiller& mp3, std::uint64_t samples) {
    const auto& frame = mp3.lastFrame();
    if (!frame)
        return 0; // no frame yet to take the shape from
    const std::uint64_t frames = (samples + frame->samplesPerFrame / 2) / frame->samplesPerFrame;
    const std::uint64_t framesPerPiece = std::max<std::uint64_t>(2, kPiece / frame->frameLength);
    std::vector<std::uint8_t> piece;
    // A long gap is made in pieces; the last, never a lone frame, carries the bit reservoir.
    for (std::uint64_t left = frames; left > 0;) {
        const std::uint64_t count = left >= framesPerPiece + 2 ? framesPerPiece : left;
        piece.clear();
        mp3.appendSilentFrames(static_cast<std::size_t>(count), piece, left == count);
        if (!output.write(sound, piece.data(), piece.size()))
            return 0;
        left -= count;
    }
    return frames * frame->samplesPerFrame;
}

} // namespace

std::uint64_t writeSilence(SoundOutput& output, SoundFile& sound, const SilenceShape& shape, std::uint64_t samples) {
    if (shape.mp3)
        return writeMp3Silence(output, sound, *shape.mp3, samples);
    const std::uint64_t frameBytes = std::uint64_t(std::max(shape.channels, 0)) * std::uint64_t(std::max(shape.bitsPerSample, 0) / 8);
    if (frameBytes == 0)
        return 0;
    const std::vector<std::uint8_t> piece(kPiece - kPiece % frameBytes, shape.bitsPerSample == 8 ? 0x80 : 0);
    for (std::uint64_t left = samples * frameBytes; left > 0;) {
        const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece.size()));
        if (!output.write(sound, piece.data(), size))
            return 0;
        left -= size;
    }
    return samples;
}

} // namespace tovarel
