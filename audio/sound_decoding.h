// Decoding a sound's pieces by its format, piece by piece, into a sink: PCM as stored, SWF ADPCM,
// Nellymoser, G.711 and Speex, and AAC as FLV packs it. (MP3 is decoded as a stream of frames:
// mp3_copy.h.)
#pragma once

#include "audio/packet_decoder.h"
#include "audio/packet_feed.h"
#include "audio/pcm_sink.h"
#include "core/sound_packets.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace tovarel {

// What the decodings write to: a sink begun once, with silence put in where it belongs, either at
// once or at a place in the decoded sound that the samples reach later.
class PcmOutput {
public:
    explicit PcmOutput(PcmSink& sink) : sink_(sink) {}

    // Begins the sink with the form of the samples; later calls with the same form do nothing.
    bool begin(const PcmFormat& format);
    bool begun() const { return format_.has_value(); }
    const std::optional<PcmFormat>& format() const { return format_; }
    // Decoded samples in the form begun, silence queued for their places put in on the way. The
    // sink takes them in pieces of at most kPieceFrames.
    bool samples(const std::uint8_t* data, std::size_t frames);
    static constexpr std::size_t kPieceFrames = 16384;
    // Silence of `frames` now (zero samples; 8-bit silence is 128).
    bool silence(std::uint64_t frames);
    // Silence of `frames` once `at` frames have been written, both counted at `rate` (the sound's
    // own rate may differ, as HE-AAC's does: they are scaled to it).
    void silenceAt(std::uint64_t at, std::uint64_t frames, std::uint32_t rate);
    // The frames written, silence included.
    std::uint64_t frames() const { return written_; }

private:
    struct Gap {
        std::uint64_t at, frames;
        std::uint32_t rate;
    };
    std::uint64_t scaled(std::uint64_t value, std::uint32_t rate) const;

    PcmSink& sink_;
    std::optional<PcmFormat> format_;
    std::deque<Gap> gaps_;
    std::uint64_t written_ = 0;
    std::vector<std::uint8_t> zeros_;
};

enum class DecodeStatus {
    Ok,
    SinkFailed,    // the sink refused samples (a write failed)
    DecoderFailed, // the decoder failed for good on the data
};

// One format's decoding.
class PacketDecoding {
public:
    virtual ~PacketDecoding() = default;
    // The form of the samples, when it is known before the first piece (all but AAC's).
    virtual std::optional<PcmFormat> format() const = 0;
    // The sample frames a piece gives, where it is known before decoding it.
    virtual std::optional<std::uint64_t> framesOf(const SoundPacket&) const { return std::nullopt; }
    // Decodes one piece.
    virtual DecodeStatus decode(const SoundPacket& packet, PcmOutput& out) = 0;
    // Hands over what the decoder still holds at the end of the sound.
    virtual DecodeStatus finish(PcmOutput& out) = 0;
};

// The decoding of a sound stored as `traits` says (not MP3); null when it has none: `noDecoder`
// then tells that the decoding library, which decodes its format, cannot give a decoder.
std::unique_ptr<PacketDecoding> makePacketDecoding(const SoundTraits& traits, bool& noDecoder);

} // namespace tovarel
