// The ADPCM decoder of SWF and FLV sound.
#include "audio/adpcm_decoder.h"

#include "audio/adpcm_tables.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tovarel {
namespace {

// A packet is one header frame followed by 4095 frames of codes.
constexpr std::uint32_t kPacketFrames = 4096;
// The stream opens with a 2-bit field; its value plus 2 gives the code width, so codes are 2 to 5
// bits.
constexpr unsigned kCodeSizeBits = 2;
// Each packet header gives, per channel, the first sample (16 or 8 bits) then a 6-bit step index.
constexpr unsigned kStepIndexBits = 6;

// Reads bit fields most significant bit first through a 64-bit cache; never reads at or past
// `end`. Fields are at most 16 bits wide here.
class MsbBitCache {
public:
    MsbBitCache(const std::uint8_t* data, std::size_t end, std::uint64_t startBit)
        : data_(data), p_(data + std::min<std::uint64_t>(startBit / 8, end)), end_(data + end) {
        // A start inside a byte discards the bits before it; a start at or past the end leaves the
        // cache empty.
        if (const unsigned skip = startBit % 8; skip != 0 && p_ < end_)
            read(skip);
    }

    std::uint32_t read(unsigned count) {
        if (count_ < count)
            refill();
        // Fields come from the top of the cache; once the data is used up, shifting fills with
        // zeros, so reads past the end give zero bits.
        const auto value = static_cast<std::uint32_t>(cache_ >> (64 - count));
        cache_ <<= count;
        count_ -= std::min(count_, count);
        return value;
    }

    // Bytes passed over, less the bits still waiting in the cache, is the next bit to read; it
    // lets a new cache resume exactly here.
    std::uint64_t bitPosition() const { return std::uint64_t(p_ - data_) * 8 - count_; }

private:
    void refill() {
        if (end_ - p_ >= 8) {
            std::uint64_t word = 0;
            for (int i = 0; i < 8; ++i)
                word = (word << 8) | p_[i];
            // Bits beyond the bytes counted are the right next bits too, so or-ing them again
            // at the next refill changes nothing.
            cache_ |= word >> count_;
            // Counts the whole bytes that fit beside the cached bits while keeping the count under
            // 64, e.g. count_ 10 takes 6 bytes and reaches 58, an empty cache takes 7 and reaches
            // 56, enough for any field.
            const unsigned bytes = (63 - count_) >> 3;
            p_ += bytes;
            count_ += bytes * 8;
            return;
        }
        // Near the end, bytes go in one at a time until fewer than 8 bits of room remain or the
        // data ends.
        while (count_ <= 56 && p_ < end_) {
            cache_ |= std::uint64_t{*p_++} << (56 - count_);
            count_ += 8;
        }
    }

    const std::uint8_t* data_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    std::uint64_t cache_ = 0;
    unsigned count_ = 0;
};

// Frames whose bits fit in `bits` bits (after the code size), counting packet headers.
std::uint64_t framesInBits(std::uint64_t bits, unsigned codeBits, unsigned channels, bool sixteenBit) {
    const std::uint64_t headerBits = channels * ((sixteenBit ? 16u : 8u) + kStepIndexBits);
    const std::uint64_t codeFrameBits = std::uint64_t{channels} * codeBits;
    // E.g. mono 16-bit with 4-bit codes: header 22 bits, packet 22 + 4095 × 4 = 16402 bits.
    const std::uint64_t packetBits = headerBits + (kPacketFrames - 1) * codeFrameBits;
    const std::uint64_t packets = bits / packetBits;
    const std::uint64_t rest = bits % packetBits;
    // A partial packet counts its header frame plus each whole code frame after it; e.g. 30
    // leftover bits in that case give 1 + 8 / 4 = 3 frames, and fewer bits than a header give
    // none.
    const std::uint64_t partial = rest >= headerBits ? 1 + (rest - headerBits) / codeFrameBits : 0;
    return packets * kPacketFrames + partial;
}

template <bool Sixteen>
void putSample(std::uint8_t*& out, std::int32_t value) {
    if constexpr (Sixteen) {
        // Sixteen-bit samples are written low byte first; 8-bit ones as the single byte.
        out[0] = static_cast<std::uint8_t>(value);
        out[1] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> 8);
        out += 2;
    } else {
        *out++ = static_cast<std::uint8_t>(value);
    }
}

// Decodes `frames` frames, all of which the caller made sure lie inside the data.
template <unsigned CodeBits, unsigned Channels, bool Sixteen>
void decodeFrames(MsbBitCache& bits, std::uint64_t frames, std::uint8_t* out) {
    static constexpr auto kDiff = adpcm::makeSignedDiffTable<CodeBits>();
    static constexpr auto kAdjust = adpcm::adjustByCode<CodeBits>();
    // 16-bit samples are signed, 8-bit ones unsigned from 0 to 255.
    constexpr std::int32_t kLow = Sixteen ? -32768 : 0;
    constexpr std::int32_t kHigh = Sixteen ? 32767 : 255;

    std::int32_t predictor[Channels];
    std::int32_t index[Channels];
    for (std::uint64_t frame = 0; frame < frames;) {
        for (unsigned ch = 0; ch < Channels; ++ch) {
            predictor[ch] = Sixteen ? static_cast<std::int16_t>(bits.read(16)) : static_cast<std::int32_t>(bits.read(8));
            // The header sample is itself the packet's first frame.
            putSample<Sixteen>(out, predictor[ch]);
            index[ch] = static_cast<std::int32_t>(bits.read(kStepIndexBits)); // at most 63: inside the table
        }
        // The last packet may be cut short by `frames`; `frame` counts the header frame too.
        const std::uint64_t packetEnd = std::min<std::uint64_t>(frames, frame + kPacketFrames);
        for (++frame; frame < packetEnd; ++frame) {
            for (unsigned ch = 0; ch < Channels; ++ch) {
                // Frames are interleaved: in each frame every channel's code comes in turn.
                const std::uint32_t code = bits.read(CodeBits);
                predictor[ch] = std::clamp(predictor[ch] + kDiff[static_cast<std::size_t>(index[ch])][code], kLow, kHigh);
                // The next index is added up, not looked up with the code: the next sample waits on
                // it, and an add and a clamp are quicker than a load.
                index[ch] = std::clamp(index[ch] + kAdjust[code], 0, adpcm::kMaxStepIndex);
                putSample<Sixteen>(out, predictor[ch]);
            }
        }
    }
}

template <unsigned Channels, bool Sixteen>
void decodeWithWidth(unsigned codeBits, MsbBitCache& bits, std::uint64_t frames, std::uint8_t* out) {
    switch (codeBits) {
    case 2: decodeFrames<2, Channels, Sixteen>(bits, frames, out); break;
    case 3: decodeFrames<3, Channels, Sixteen>(bits, frames, out); break;
    case 4: decodeFrames<4, Channels, Sixteen>(bits, frames, out); break;
    // The default covers 5; the field's value plus 2 can give no other width.
    default: decodeFrames<5, Channels, Sixteen>(bits, frames, out); break;
    }
}

void dispatch(bool stereo, bool sixteenBit, unsigned codeBits, MsbBitCache& bits, std::uint64_t frames,
              std::uint8_t* out) {
    if (stereo)
        sixteenBit ? decodeWithWidth<2, true>(codeBits, bits, frames, out)
                   : decodeWithWidth<2, false>(codeBits, bits, frames, out);
    else
        sixteenBit ? decodeWithWidth<1, true>(codeBits, bits, frames, out)
                   : decodeWithWidth<1, false>(codeBits, bits, frames, out);
}

} // namespace

bool AdpcmDecoder::decodeFrames(const std::uint8_t* data, std::size_t end, std::uint64_t& startBit, unsigned codeBits,
                                std::uint64_t frames, const Sink& sink, std::uint8_t* lastFrame) const {
    constexpr std::uint64_t kPieceFrames = std::uint64_t{kPiecePackets} * kPacketFrames;
    const std::size_t size = frameBytes();
    // piece_ grows to one piece at most and is reused across calls.
    if (const auto needed = static_cast<std::size_t>(std::min(frames, kPieceFrames)) * size; piece_.size() < needed)
        piece_.resize(needed);
    while (frames > 0) {
        // Every piece starts at a packet's first frame, where the packet header sets the state.
        const std::uint64_t count = std::min(frames, kPieceFrames);
        // A fresh cache per piece starts at the position the last one reported; as pieces are
        // whole packets, no predictor or index carries over.
        MsbBitCache bits(data, end, startBit);
        dispatch(stereo_, sixteenBit_, codeBits, bits, count, piece_.data());
        // startBit is updated before the sink runs, so when the sink refuses a piece the caller's
        // position is already past it.
        startBit = bits.bitPosition();
        const std::size_t bytes = static_cast<std::size_t>(count) * size;
        // The piece's last frame is kept, for decode to repeat when data runs short.
        std::memcpy(lastFrame, piece_.data() + bytes - size, size);
        if (!sink(piece_.data(), bytes))
            return false;
        frames -= count;
    }
    return true;
}

void AdpcmDecoder::decode(BitReader& reader, std::uint32_t frameCount, std::uint8_t* output) const {
    if (frameCount == 0 || output == nullptr)
        return;
    std::uint8_t* next = output;
    // The caller's buffer must hold frameCount frames; this sink never refuses.
    decode(reader, frameCount, [&next](const std::uint8_t* data, std::size_t size) {
        std::memcpy(next, data, size);
        next += size;
        return true;
    });
}

bool AdpcmDecoder::decode(BitReader& reader, std::uint64_t frameCount, const Sink& sink) const {
    if (frameCount == 0)
        return true;
    const std::uint64_t start = reader.bitPosition();
    const std::uint64_t totalBits = std::uint64_t{reader.size()} * 8;
    // The code width comes from the 2-bit field at the reader's position; past the end it reads as
    // 0, giving 2-bit codes.
    const unsigned codeBits = MsbBitCache(reader.data(), reader.size(), start).read(kCodeSizeBits) + 2;
    const unsigned channels = stereo_ ? 2 : 1;
    // Bits after the field, 0 when the start is at or past the end.
    const std::uint64_t available = totalBits - std::min(totalBits, start + kCodeSizeBits);
    const std::uint64_t decodable = std::min(frameCount, framesInBits(available, codeBits, channels, sixteenBit_));

    // Missing frames repeat the last frame, or are silence when there was none.
    const std::size_t size = frameBytes();
    std::uint8_t lastFrame[4];
    // Silence is 0 for signed 16-bit samples and 128, the middle of 0 to 255, for 8-bit ones.
    std::memset(lastFrame, sixteenBit_ ? 0 : 128, size);
    std::uint64_t bit = std::min(start + kCodeSizeBits, totalBits);
    if (!decodeFrames(reader.data(), reader.size(), bit, codeBits, decodable, sink, lastFrame))
        return false;
    reader.seekBit(decodable < frameCount ? totalBits : std::min(bit, totalBits)); // past the end when the data ran out

    std::uint64_t missing = frameCount - decodable;
    if (missing == 0)
        return true;
    constexpr std::uint64_t kPieceFrames = std::uint64_t{kPiecePackets} * kPacketFrames;
    // One piece of copies of the last frame is built once and handed to the sink as often as
    // needed.
    std::vector<std::uint8_t> piece(static_cast<std::size_t>(std::min(missing, kPieceFrames)) * size);
    for (std::size_t at = 0; at < piece.size(); at += size)
        std::memcpy(piece.data() + at, lastFrame, size);
    while (missing > 0) {
        const std::uint64_t count = std::min(missing, kPieceFrames);
        if (!sink(piece.data(), static_cast<std::size_t>(count) * size))
            return false;
        missing -= count;
    }
    return true;
}

std::size_t AdpcmDecoder::decodeToEnd(BitReader& reader, std::size_t end, std::uint8_t* output,
                                      std::size_t capacity) const {
    if (output == nullptr)
        capacity = 0;
    std::size_t written = 0;
    decodeToEnd(reader, end, [&](const std::uint8_t* data, std::size_t size) {
        // Only whole frames fit; e.g. 10 bytes left with 4-byte frames takes 8 of a 16-byte piece
        // and returns false, which stops decoding.
        const std::size_t taken = std::min(size, (capacity - written) / frameBytes() * frameBytes());
        std::memcpy(output + written, data, taken);
        written += taken;
        return taken == size;
    });
    return written;
}

bool AdpcmDecoder::decodeToEnd(BitReader& reader, std::size_t end, const Sink& sink) const {
    end = std::min(end, reader.size());
    const std::uint64_t start = reader.bitPosition();
    const std::uint64_t endBit = std::uint64_t{end} * 8;
    if (start + kCodeSizeBits > endBit) {
        // Too few bits for the code-size field: the reader moves over what exists of it, never
        // backwards, and no frames are decoded.
        reader.seekBit(std::max(start, std::min(endBit, start + kCodeSizeBits)));
        return true;
    }
    const unsigned codeBits = MsbBitCache(reader.data(), end, start).read(kCodeSizeBits) + 2;
    // Every whole frame up to `end` is decoded; bits too few for another frame are left unread.
    const std::uint64_t frames = framesInBits(endBit - start - kCodeSizeBits, codeBits, stereo_ ? 2 : 1, sixteenBit_);
    std::uint64_t bit = start + kCodeSizeBits;
    std::uint8_t lastFrame[4];
    const bool ok = decodeFrames(reader.data(), end, bit, codeBits, frames, sink, lastFrame);
    // After a refused piece too, the reader ends past the last piece decoded.
    reader.seekBit(bit);
    return ok;
}

std::uint64_t AdpcmDecoder::framesInPayload(const std::uint8_t* data, std::size_t size) const {
    if (size == 0)
        return 0;
    // The top two bits of the first byte are the code-size field.
    const unsigned codeBits = (data[0] >> 6) + 2u;
    // Counts the frames of a whole payload that starts with that field.
    return framesInBits(std::uint64_t{size} * 8 - kCodeSizeBits, codeBits, stereo_ ? 2 : 1, sixteenBit_);
}

} // namespace tovarel
