// Bytes the FFmpeg module reads from the engine: a sound's coded data as its source holds it,
// passed on as it is read, never through a file of its own. Header-only, like AudioSource.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tovarel {

class ByteInput {
public:
    virtual ~ByteInput() = default;
    // Up to `size` bytes into `data`: the count (less than `size` only at the end, 0 there), or
    // -errno when the bytes could not be had (the source could not be read).
    virtual std::int64_t read(std::uint8_t* data, std::size_t size) = 0;
    // Moves to `offset` from the start: 0, or -errno.
    virtual int seek(std::uint64_t offset) = 0;
    // The number of bytes, or -1 when it is known only at the end.
    virtual std::int64_t size() = 0;
};

} // namespace tovarel
