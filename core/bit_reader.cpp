// A bounded reader of bytes and most-significant-bit-first bit fields over a buffer.
#include "core/bit_reader.h"

#include <algorithm>

namespace tovarel {

void BitReader::seek(std::size_t offset) {
    alignToByte();
    // An offset equal to the size is allowed and sits at the end without overrun; only an offset
    // beyond it overruns.
    if (offset > size_) {
        overrun_ = true;
        offset = size_;
    }
    position_ = offset;
}

void BitReader::seekBit(std::uint64_t bit) {
    // Capping at size + 1 keeps a huge bit offset from being cut when narrowed to size_t while
    // still landing past the end, so seek flags the overrun.
    seek(static_cast<std::size_t>(std::min<std::uint64_t>(bit / 8, std::uint64_t{size_} + 1)));
    // For a bit inside a byte, that byte is fetched and its leading bits discarded: bit 13 seeks
    // to byte 1, then reads and drops 5 bits, leaving 3 buffered.
    if (const unsigned within = bit % 8; within != 0 && position_ < size_) {
        bitBuffer_ = data_[position_++];
        bitsLeft_ = 8;
        readBits(within);
    }
}

void BitReader::skip(std::size_t count) {
    alignToByte();
    // Compared against the bytes remaining so that position plus count cannot overflow.
    if (count > size_ - position_) {
        overrun_ = true;
        position_ = size_;
        return;
    }
    position_ += count;
}

std::uint32_t BitReader::fetchByte() {
    // Past the end it yields 0 and sets overrun, so readBits fills with zero bits rather than
    // reading outside the buffer.
    if (position_ >= size_) {
        overrun_ = true;
        return 0;
    }
    return data_[position_++];
}

std::uint32_t BitReader::readBits(unsigned count) {
    // The result is 64 bits wide so a 32-bit read never shifts a value by its full width.
    std::uint64_t result = 0;
    // Buffered bits are taken first, then fresh bytes, until the rest fits: with 3 bits buffered,
    // reading 10 takes those 3, fetches a byte and takes its top 7, leaving 1.
    while (count > bitsLeft_) {
        result = (result << bitsLeft_) | bitBuffer_;
        count -= bitsLeft_;
        bitBuffer_ = fetchByte();
        bitsLeft_ = 8;
    }
    bitsLeft_ -= count;
    result = (result << count) | (bitBuffer_ >> bitsLeft_);
    // Only the unread low bits stay in the buffer, so the next read starts on them.
    bitBuffer_ &= (1u << bitsLeft_) - 1;
    return static_cast<std::uint32_t>(result);
}

std::int32_t BitReader::readSignedBits(unsigned count) {
    const std::uint32_t value = readBits(count);
    if (count == 0 || count >= 32)
        return static_cast<std::int32_t>(value);
    const std::uint32_t sign = 1u << (count - 1);
    // XOR then subtract sign-extends: the 4 bits 1100 (12) give (12 ^ 8) - 8 = -4, while 0100 (4)
    // stays 4.
    return static_cast<std::int32_t>((value ^ sign) - sign);
}

std::uint8_t BitReader::readU8() {
    alignToByte();
    return static_cast<std::uint8_t>(fetchByte());
}

const std::uint8_t* BitReader::takeBytes(std::size_t count) {
    alignToByte();
    // When fewer bytes remain than asked, the reader moves to the end and returns null; readU16
    // and readU32 then return 0.
    if (size_ - position_ < count) {
        position_ = size_;
        overrun_ = true;
        return nullptr;
    }
    const std::uint8_t* bytes = data_ + position_;
    position_ += count;
    return bytes;
}

std::uint16_t BitReader::readU16() {
    const std::uint8_t* p = takeBytes(2);
    return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
}

std::uint32_t BitReader::readU32() {
    const std::uint8_t* p = takeBytes(4);
    return p ? std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
                   (std::uint32_t{p[3]} << 24)
             : 0;
}

std::optional<std::string> readNullTerminated(BitReader& reader) {
    std::string text;
    // The zero byte is consumed but not kept; if the data runs out first, the result is none and
    // the reader is left at the end.
    while (reader.remaining() > 0) {
        const std::uint8_t c = reader.readU8();
        if (c == 0)
            return text;
        text.push_back(static_cast<char>(c));
    }
    return std::nullopt;
}

} // namespace tovarel
