// The ADPCM decoder of SWF and FLV: 2- to 5-bit codes in packets of 4096 frames, mono or stereo, 16- or 8-bit output.
#pragma once

#include "core/bit_reader.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace tovarel {

// SWF ADPCM data: a 2-bit code size (code width - 2), then packets of 4096 sample frames. A packet
// starts with each channel's initial sample (16 bits signed, or 8 bits unsigned in 8-bit mode) and
// 6-bit step index, which give the packet's first frame; each further frame holds one code per
// channel. Output is interleaved: signed 16-bit little-endian or unsigned 8-bit samples.
class AdpcmDecoder {
public:
    AdpcmDecoder(bool stereo, bool sixteenBit) : stereo_(stereo), sixteenBit_(sixteenBit) {}

    // Bytes of output per frame.
    std::size_t frameBytes() const { return (stereo_ ? 2u : 1u) * (sixteenBit_ ? 2u : 1u); }

    // Receives decoded output piece by piece, each at most kPieceBytes long; returning false stops
    // decoding (a write failed).
    using Sink = std::function<bool(const std::uint8_t* data, std::size_t size)>;
    // Pieces hold whole packets, so memory stays bounded however long a sound is.
    static constexpr std::uint32_t kPiecePackets = 64;
    static constexpr std::size_t kPieceBytes = std::size_t{kPiecePackets} * 4096 * 4;

    // Decodes exactly `frameCount` frames from the reader (byte-aligned at the start of the data)
    // into `output`, which holds frameCount x frameBytes() bytes; leaves the reader after the last
    // code read. When the data ends before the frames it should hold (a damaged movie, or a stream
    // head promising more per block than a block holds), decoding stops at the last whole frame
    // and the missing frames repeat each channel's last sample: holding the value adds no click,
    // where a jump to silence would. Nothing happens when frameCount is 0 or output is null.
    void decode(BitReader& reader, std::uint32_t frameCount, std::uint8_t* output) const;
    // The same, handing the output to `sink` in pieces; false when the sink stopped it.
    bool decode(BitReader& reader, std::uint64_t frameCount, const Sink& sink) const;

    // Decodes every frame whose bits lie wholly inside the reader's data before byte offset `end`
    // (FLV: one audio tag's payload) into `output`, which holds `capacity` bytes; returns the
    // number of bytes written. The code size is read even when no frame follows.
    std::size_t decodeToEnd(BitReader& reader, std::size_t end, std::uint8_t* output, std::size_t capacity) const;
    // The same for the whole payload, handing the output to `sink` in pieces; false when the sink
    // stopped it.
    bool decodeToEnd(BitReader& reader, std::size_t end, const Sink& sink) const;

    // Number of frames decodeToEnd yields from a payload of `size` bytes: what to allocate.
    std::uint64_t framesInPayload(const std::uint8_t* data, std::size_t size) const;

private:
    // Decodes `frames` frames that lie wholly inside the first `end` bytes, starting at bit
    // `startBit` just after the code size, in pieces; leaves `startBit` after the last code and
    // the last frame's bytes in `lastFrame`.
    bool decodeFrames(const std::uint8_t* data, std::size_t end, std::uint64_t& startBit, unsigned codeBits,
                      std::uint64_t frames, const Sink& sink, std::uint8_t* lastFrame) const;

    bool stereo_;
    bool sixteenBit_;
    // The piece being decoded, kept from call to call: FLV gives a few thousand frames a tag.
    mutable std::vector<std::uint8_t> piece_;
};

} // namespace tovarel
