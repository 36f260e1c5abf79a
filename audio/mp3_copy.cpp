// The bytes an MP3 sound is copied as.
#include "audio/mp3_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tovarel {
namespace {

constexpr std::size_t kSilencePieceBytes = 64 * 1024; // silent frames made at a time

} // namespace

std::span<const std::uint8_t> Mp3Composer::next() {
    for (;;) {
        if (silentFrames_ > 0) {
            // A long gap is made in pieces; the last, never a lone frame, carries the bit reservoir.
            const std::uint64_t perPiece = std::max<std::uint64_t>(2, kSilencePieceBytes / gaps_.lastFrame()->frameLength);
            const std::uint64_t count = silentFrames_ >= perPiece + 2 ? perPiece : silentFrames_;
            silence_.clear();
            gaps_.appendSilentFrames(static_cast<std::size_t>(count), silence_, count == silentFrames_);
            silentFrames_ -= count;
            frames_.feed(silence_.data(), silence_.size());
            gavePacket_ = false;
            return silence_;
        }
        if (packetDue_) {
            packetDue_ = false;
            if (packet_.size == 0)
                continue; // a block that holds no frame (its silence came before it)
            frames_.feed(packet_.data, packet_.size);
            if (timing_)
                gaps_.noteFrames(packet_.data, packet_.size);
            gavePacket_ = true;
            return {packet_.data, packet_.size};
        }
        if (!packets_.next(packet_))
            return {};
        progress_ = packet_.progress;
        packetDue_ = true;
        if (!timing_)
            continue;
        const auto& last = gaps_.lastFrame();
        const SoundTiming::Silence owed =
            timing_->silenceBefore(packet_, last ? std::optional(last->sampleRate) : std::nullopt);
        // Silence is whole frames, and none can be made before a frame gives their shape.
        const std::uint64_t perFrame = last ? last->samplesPerFrame : 0;
        silentFrames_ = perFrame > 0 ? (owed.samples + perFrame / 2) / perFrame : 0;
        timing_->silenceWritten(silentFrames_ * perFrame);
    }
}

bool Mp3Composer::restart() {
    if (!packets_.rewind())
        return false;
    if (timing_)
        timing_->restart();
    gaps_ = Mp3GapFiller{};
    frames_ = Mp3FrameCounter{};
    packetDue_ = false;
    silentFrames_ = 0;
    progress_ = packets_.position();
    gavePacket_ = false;
    return true;
}

std::int64_t Mp3ComposerInput::read(std::uint8_t* data, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        if (piece_.empty()) {
            piece_ = composer_.next();
            if (piece_.empty())
                break;
        }
        const std::size_t take = std::min(size - done, piece_.size());
        std::memcpy(data + done, piece_.data(), take);
        piece_ = piece_.subspan(take);
        done += take;
    }
    position_ += done;
    if (done == 0 && composer_.failed())
        return -EIO; // the source could not be read: not the end of the sound
    return static_cast<std::int64_t>(done);
}

int Mp3ComposerInput::seek(std::uint64_t offset) {
    if (offset < position_) {
        if (!composer_.restart())
            return -ESPIPE;
        piece_ = {};
        position_ = 0;
    }
    std::uint8_t skipped[4096];
    while (position_ < offset) {
        const std::int64_t count = read(skipped, static_cast<std::size_t>(std::min<std::uint64_t>(sizeof skipped, offset - position_)));
        if (count < 0)
            return static_cast<int>(count);
        if (count == 0)
            break; // past the end: reads give nothing
    }
    return 0;
}

std::uint64_t Mp3ComposerInput::progress() const {
    const std::uint64_t unread = composer_.gavePacket() ? piece_.size() : 0;
    return composer_.progress() - std::min<std::uint64_t>(unread, composer_.progress());
}

std::int64_t Mp3ComposerInput::size() {
    const auto known = composer_.knownSize();
    return known ? static_cast<std::int64_t>(*known) : -1;
}

} // namespace tovarel
