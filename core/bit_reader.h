// A bounded reader of bytes and most-significant-bit-first bit fields over a buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovarel {

// Never reads outside its buffer: past the end every read yields zero bits and the sticky
// `overrun` flag is set, so callers check once per record instead of on every read.
// Byte reads first drop the bits left over from the last fetched byte.
class BitReader {
public:
    BitReader() = default;
    BitReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // Offset of the next byte to fetch (the bytes fetched so far).
    std::size_t position() const { return position_; }
    std::size_t remaining() const { return size_ - position_; }
    // Bits consumed so far, counting from the start of the buffer.
    std::uint64_t bitPosition() const { return std::uint64_t{position_} * 8 - bitsLeft_; }
    // True once a read wanted bits beyond the end of the buffer (or a seek went past it).
    bool overrun() const { return overrun_; }

    // Moves to a byte offset and drops buffered bits; past the end it stops at the end, overrun.
    void seek(std::size_t offset);
    // Moves to a bit offset from the start; past the end it stops at the end, overrun.
    void seekBit(std::uint64_t bit);
    // Skips bytes (dropping buffered bits first).
    void skip(std::size_t count);
    // Drops the bits left over from the last fetched byte.
    void alignToByte() {
        bitsLeft_ = 0;
        bitBuffer_ = 0;
    }

    // Reads `count` bits (0 to 32) as an unsigned value, most significant bit first.
    std::uint32_t readBits(unsigned count);
    // Reads `count` bits (0 to 32) and extends bit count-1 as the sign.
    std::int32_t readSignedBits(unsigned count);

    std::uint8_t readU8();
    std::uint16_t readU16();  // little-endian
    std::uint32_t readU32();  // little-endian

    // Byte-aligned: the next `count` bytes, or null (position at the end, overrun) when fewer remain.
    const std::uint8_t* takeBytes(std::size_t count);

private:
    std::uint32_t fetchByte();

    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t position_ = 0;
    unsigned bitsLeft_ = 0;      // unread bits in bitBuffer_ (0 to 8)
    std::uint32_t bitBuffer_ = 0; // the unread low bitsLeft_ bits of the last fetched byte
    bool overrun_ = false;
};

// A null-terminated string at the reader's place; none when the data ends first.
std::optional<std::string> readNullTerminated(BitReader& reader);

} // namespace tovarel
