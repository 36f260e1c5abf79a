// Decoding a sound's pieces by its format.
#include "audio/sound_decoding.h"

#include "audio/adpcm_decoder.h"
#include "audio/audio_library.h"
#include "audio/nellymoser_decoder.h"
#include "core/adts_header.h"

#include <algorithm>
#include <cstring>

namespace tovarel {
namespace {

// Rounded down to whole frames when the silence buffer is built, so every write hands the sink
// complete frames.
constexpr std::size_t kSilencePieceBytes = 64 * 1024; // silence written at a time

PcmFormat formatOf(const DecodedLayout& layout) { return {layout.sampleRate, layout.bitsPerSample, layout.channels}; }

// PCM as stored: the bytes in order, whole frames at a time; a frame split between two pieces is
// joined, so the samples are those of all pieces put together.
class PcmDecoding final : public PacketDecoding {
public:
    explicit PcmDecoding(const PcmFormat& format) : format_(format) {}
    std::optional<PcmFormat> format() const override { return format_; }
    // Counts the carried partial frame together with this piece. For example, with 4-byte frames,
    // 3 carried bytes and a 6-byte piece, this gives 9 / 4 = 2 frames.
    std::optional<std::uint64_t> framesOf(const SoundPacket& packet) const override {
        return (carry_.size() + packet.size) / format_.frameBytes();
    }

    DecodeStatus decode(const SoundPacket& packet, PcmOutput& out) override {
        const std::size_t frameBytes = format_.frameBytes();
        const std::uint8_t* data = packet.data;
        std::size_t size = packet.size;
        // A carried partial frame is completed first. If this piece is too short to finish it, the
        // bytes are kept and nothing is written.
        if (!carry_.empty()) {
            const std::size_t take = std::min(size, frameBytes - carry_.size());
            carry_.insert(carry_.end(), data, data + take);
            data += take;
            size -= take;
            if (carry_.size() < frameBytes)
                return DecodeStatus::Ok;
            // For example, with 4-byte frames, 3 carried bytes and a 6-byte piece, 1 byte
            // completes the carried frame, which is written alone. Of the 5 bytes left, 1 frame is
            // written and 1 byte is carried.
            if (!out.samples(carry_.data(), 1))
                return DecodeStatus::SinkFailed;
            carry_.clear();
        }
        const std::size_t frames = size / frameBytes;
        if (frames > 0 && !out.samples(data, frames))
            return DecodeStatus::SinkFailed;
        // The tail, shorter than one frame, replaces the carry for the next piece. The carry is
        // empty here, having been cleared or never filled.
        carry_.assign(data + frames * frameBytes, data + size);
        return DecodeStatus::Ok;
    }
    // A last piece of a frame is no sample.
    DecodeStatus finish(PcmOutput&) override { return DecodeStatus::Ok; }

private:
    PcmFormat format_;
    std::vector<std::uint8_t> carry_;
};

// SWF ADPCM: a piece holds the frames its container counts (an event sound's sample count, a
// stream's samples per block, each block with its own ADPCM header), or all it holds (FLV).
class AdpcmDecoding final : public PacketDecoding {
public:
    explicit AdpcmDecoding(const PcmFormat& format)
        : format_(format), decoder_(format.channels == 2, format.bitsPerSample == 16) {}
    std::optional<PcmFormat> format() const override { return format_; }
    std::optional<std::uint64_t> framesOf(const SoundPacket& packet) const override {
        // Uses the container's frame count when it gives one. Otherwise the decoder counts the
        // frames in the payload itself.
        return packet.frames ? *packet.frames : decoder_.framesInPayload(packet.data, packet.size);
    }

    DecodeStatus decode(const SoundPacket& packet, PcmOutput& out) override {
        BitReader reader(packet.data, packet.size);
        // The decoder hands over bytes; dividing by the frame size turns them into the frame count
        // that PcmOutput::samples expects.
        const auto write = [&](const std::uint8_t* data, std::size_t size) {
            return out.samples(data, size / format_.frameBytes());
        };
        // A counted piece decodes exactly that many frames; an uncounted one decodes until its
        // bytes run out.
        const bool written = packet.frames ? decoder_.decode(reader, *packet.frames, write)
                                           : decoder_.decodeToEnd(reader, packet.size, write);
        return written ? DecodeStatus::Ok : DecodeStatus::SinkFailed;
    }
    DecodeStatus finish(PcmOutput&) override { return DecodeStatus::Ok; }

private:
    PcmFormat format_;
    AdpcmDecoder decoder_;
};

// Nellymoser: 64-byte blocks, which may run on from one piece into the next.
class NellymoserDecoding final : public PacketDecoding {
public:
    explicit NellymoserDecoding(std::uint32_t rate) : format_{rate, 16, 1} {}
    std::optional<PcmFormat> format() const override { return format_; }
    std::optional<std::uint64_t> framesOf(const SoundPacket& packet) const override {
        // Counts only whole blocks. For example, a 150-byte piece counts two blocks' samples.
        return packet.size / nellymoser::kBlockBytes * nellymoser::kBlockSamples;
    }

    DecodeStatus decode(const SoundPacket& packet, PcmOutput& out) override {
        return decoderFor(out).feed(packet.data, packet.size) ? DecodeStatus::Ok : DecodeStatus::SinkFailed;
    }
    DecodeStatus finish(PcmOutput& out) override {
        return decoderFor(out).flush() ? DecodeStatus::Ok : DecodeStatus::SinkFailed;
    }

private:
    // Points the decoder's callback at the output of the current call before handing over the
    // decoder. The callback dereferences output_, so the decoder is only driven through this
    // method.
    NellymoserDecoder& decoderFor(PcmOutput& out) {
        output_ = &out;
        return decoder_;
    }

    PcmFormat format_;
    PcmOutput* output_ = nullptr;
    NellymoserDecoder decoder_{[this](const std::int16_t* samples, std::size_t count) {
        // The 16-bit samples are passed as bytes. `count` goes on as a frame count, which holds
        // because this format is always mono.
        return output_->samples(reinterpret_cast<const std::uint8_t*>(samples), count);
    }};
};

// G.711 in pieces and Speex frame by frame, through the decoding library.
class PacketCodecDecoding final : public PacketDecoding {
public:
    PacketCodecDecoding(SoundFormat format, const PcmFormat& pcm, std::unique_ptr<PacketDecoder> decoder)
        : codec_(format), format_(pcm), decoder_(std::move(decoder)) {}
    std::optional<PcmFormat> format() const override { return format_; }

    DecodeStatus decode(const SoundPacket& packet, PcmOutput& out) override { return feed(packet.data, packet.size, out); }
    // A null, empty feed asks the library for what it still holds at the end.
    DecodeStatus finish(PcmOutput& out) override { return feed(nullptr, 0, out); }

private:
    DecodeStatus feed(const std::uint8_t* data, std::size_t size, PcmOutput& out) {
        // Records whether the sink refused. The callback returns this so the feed stops at the
        // first refusal.
        bool written = true;
        const bool decoded = feed_.feed(*decoder_, codec_, data, size, [&](const std::vector<std::int16_t>& samples) {
            // Interleaved sample count divided by channels gives frames. For example, 320 stereo
            // samples make 160 frames.
            written = out.samples(reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() / format_.channels);
            return written;
        });
        // A sink refusal takes precedence. A decoder failure counts only while every write
        // succeeded.
        return !written ? DecodeStatus::SinkFailed : decoded ? DecodeStatus::Ok : DecodeStatus::DecoderFailed;
    }

    SoundFormat codec_;
    PcmFormat format_;
    std::unique_ptr<PacketDecoder> decoder_;
    PacketFeed feed_;
};

// AAC as FLV packs it: each piece starts with its packet type, 0 for the AudioSpecificConfig (whose
// first two bytes give profile, rate and channels) and 1 for a raw frame, which is framed as ADTS
// for the decoder. The decoder's first frame gives the samples' rate and channels.
class AacDecoding final : public PacketDecoding {
public:
    explicit AacDecoding(std::unique_ptr<PacketDecoder> decoder) : decoder_(std::move(decoder)) {}
    std::optional<PcmFormat> format() const override { return std::nullopt; }

    DecodeStatus decode(const SoundPacket& packet, PcmOutput& out) override {
        // An empty piece has no packet type and is skipped.
        if (packet.size < 1)
            return DecodeStatus::Ok;
        if (packet.data[0] == kAacSequenceHeader) {
            // Profile, rate and channels are read from bytes 1–2 as one big-endian value. A
            // shorter header leaves the previous config in place.
            if (packet.size >= 3)
                config_ = AacConfig::fromSequenceHeader(static_cast<std::uint16_t>((packet.data[1] << 8) | packet.data[2]));
            return DecodeStatus::Ok;
        }
        if (packet.size < 2)
            return DecodeStatus::Ok; // a raw frame of no bytes
        // The ADTS header is sized for the payload without its type byte and built from the last
        // config seen. frame_ is reused across pieces.
        const auto header = adtsHeader(config_, packet.size - 1);
        frame_.assign(header.begin(), header.end());
        frame_.insert(frame_.end(), packet.data + 1, packet.data + packet.size);
        // Cleared so that only this frame's samples are handed on.
        samples_.clear();
        if (!decoder_->decode(frame_.data(), frame_.size(), samples_))
            return DecodeStatus::DecoderFailed;
        return hand(out);
    }
    DecodeStatus finish(PcmOutput& out) override {
        // Drains whatever the decoder still holds, handing it on like any decoded frame.
        samples_.clear();
        return decoder_->finish(samples_) ? hand(out) : DecodeStatus::DecoderFailed;
    }

private:
    DecodeStatus hand(PcmOutput& out) {
        if (samples_.empty())
            return DecodeStatus::Ok;
        const auto channels = static_cast<std::uint16_t>(decoder_->channels());
        // The sample form is begun from the decoder's rate and channels at the first non-empty
        // output. Since begin keeps the first form, later changes are not applied.
        if (!out.begin({static_cast<std::uint32_t>(decoder_->sampleRate()), 16, channels}))
            return DecodeStatus::SinkFailed;
        const bool written = out.samples(reinterpret_cast<const std::uint8_t*>(samples_.data()), samples_.size() / channels);
        return written ? DecodeStatus::Ok : DecodeStatus::SinkFailed;
    }

    std::unique_ptr<PacketDecoder> decoder_;
    AacConfig config_;
    std::vector<std::uint8_t> frame_;
    std::vector<std::int16_t> samples_;
};

} // namespace

bool PcmOutput::begin(const PcmFormat& format) {
    // The first form wins. A later call returns true without reaching the sink, even with a
    // different form.
    if (format_)
        return true; // a decoder keeps to the form of its first samples
    format_ = format;
    return sink_.begin(format);
}

// Converts a count at `rate` into the output's own rate; for example, 1000 frames at 22050 become
// 2000 at 44100. The count is returned unchanged when either rate is 0 or both are equal.
std::uint64_t PcmOutput::scaled(std::uint64_t value, std::uint32_t rate) const {
    const std::uint32_t own = format_ ? format_->sampleRate : 0;
    return rate == 0 || own == 0 || rate == own ? value : value * own / rate;
}

bool PcmOutput::samples(const std::uint8_t* data, std::size_t frames) {
    // Samples are refused until begin has set a form.
    if (!format_)
        return false;
    const std::size_t frameBytes = format_->frameBytes();
    std::size_t done = 0;
    // The piece in parts, a gap's silence before the part it comes before.
    while (!gaps_.empty() && scaled(gaps_.front().at, gaps_.front().rate) < written_ + (frames - done)) {
        const Gap gap = gaps_.front();
        gaps_.pop_front();
        const std::uint64_t at = std::max(scaled(gap.at, gap.rate), written_);
        const auto before = static_cast<std::size_t>(at - written_);
        // Writes the frames that come before the gap. This gap was already popped, so the
        // recursive call cannot put it in again. For example, with written_ at 100, 50 frames and
        // a gap of 10 at 120, this writes 20 frames, then 10 of silence, then the remaining 30.
        if (before > 0 && !samples(data + done * frameBytes, before)) // no gap left before that place
            return false;
        done += before;
        if (!silence(scaled(gap.frames, gap.rate)))
            return false;
    }
    // The remaining frames go out in pieces of at most kPieceFrames. written_ counts them so later
    // gaps land in the right place.
    for (; done < frames;) {
        const std::size_t count = std::min(kPieceFrames, frames - done);
        if (!sink_.write(data + done * frameBytes, count))
            return false;
        written_ += count;
        done += count;
    }
    return true;
}

bool PcmOutput::silence(std::uint64_t frames) {
    // Silence fails before begin and succeeds trivially for zero frames once begun.
    if (!format_ || frames == 0)
        return format_.has_value();
    const std::size_t frameBytes = format_->frameBytes();
    if (zeros_.empty())
        zeros_.assign(kSilencePieceBytes - kSilencePieceBytes % frameBytes, format_->bitsPerSample == 8 ? 0x80 : 0);
    const std::size_t pieceFrames = zeros_.size() / frameBytes;
    for (std::uint64_t left = frames; left > 0;) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, pieceFrames));
        if (!sink_.write(zeros_.data(), count))
            return false;
        written_ += count;
        left -= count;
    }
    return true;
}

void PcmOutput::silenceAt(std::uint64_t at, std::uint64_t frames, std::uint32_t rate) {
    // Zero-length gaps are dropped. Only the front gap is checked in samples, so gaps land in
    // place only when queued in rising order of position.
    if (frames > 0)
        gaps_.push_back({at, frames, rate});
}

std::unique_ptr<PacketDecoding> makePacketDecoding(const SoundTraits& traits, bool& noDecoder) {
    // noDecoder becomes true only when the library gives no decoder. Formats not handled here
    // return null with noDecoder still false.
    noDecoder = false;
    const SoundFormat format = traits.origin.format;
    const PcmFormat pcm = formatOf(traits.layout);
    switch (format) {
    case SoundFormat::PcmNative:
    case SoundFormat::PcmLittleEndian: return std::make_unique<PcmDecoding>(pcm);
    case SoundFormat::Adpcm: return std::make_unique<AdpcmDecoding>(pcm);
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Nellymoser8k:
    case SoundFormat::Nellymoser: return std::make_unique<NellymoserDecoding>(traits.layout.sampleRate);
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
    case SoundFormat::Speex: {
        // G.711 and Speex decoders get the sound's rate and channels up front. AAC gets zeros,
        // because its form comes from its first decoded frame.
        auto decoder = createPacketDecoder(format, static_cast<int>(pcm.sampleRate), pcm.channels);
        noDecoder = !decoder;
        return decoder ? std::make_unique<PacketCodecDecoding>(format, pcm, std::move(decoder)) : nullptr;
    }
    case SoundFormat::Aac: {
        auto decoder = createPacketDecoder(format, 0, 0);
        noDecoder = !decoder;
        return decoder ? std::make_unique<AacDecoding>(std::move(decoder)) : nullptr;
    }
    default: return nullptr; // MP3 is decoded as a stream; other formats have no decoder here
    }
}

} // namespace tovarel
