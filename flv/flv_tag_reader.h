// Reading an FLV file tag by tag through a window of the file, never holding the whole file.
#pragma once

#include "platform/file.h"
#include "platform/file_mapping.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tovarel {

// One tag's header: its type and where its body lies in the file.
struct FlvTag {
    std::uint8_t type = 0;
    std::uint64_t bodyOffset = 0;
    std::uint32_t bodySize = 0; // at most 2^24 - 1: the field is 24 bits wide
    std::uint32_t milliseconds = 0; // the timestamp: 24 bits, and 8 more above them
};

// Walks the tags of an open FLV file from `firstTag` on, through a window of the file that is
// mapped (or read, where mapping fails) and moves on as the walk does: memory stays bounded by
// the window and the largest tag body (16 MiB) whatever the file's size. The file ends where it ended when it was opened
// (`fileSize`); a last tag that runs past that end is left out, as a truncated download's is. A
// read error, or a file that has become shorter than `fileSize` meanwhile, stops the walk with
// failed() set: the file is being changed or cannot be read, and its tags cannot be trusted.
class FlvTagReader {
public:
    FlvTagReader(platform::File& file, std::uint64_t fileSize, std::uint64_t firstTag);

    // Reads the next tag's header; false at the end of the tags or on failure.
    bool next(FlvTag& tag);
    // The body of the tag `next` returned last, valid until the next call; empty on failure.
    std::span<const std::uint8_t> body(const FlvTag& tag);

    // The offset after the last tag returned (and its previous-tag-size field).
    std::uint64_t position() const { return position_; }
    bool failed() const { return failed_ || mapping_.changed(); }
    // errno of the failed read, or 0 when the file became shorter.
    int error() const { return error_; }

private:
    // Makes the `size` bytes at `offset` lie in the window; false on failure.
    bool fill(std::uint64_t offset, std::size_t size);
    bool failWith(int error);
    bool mapWindow(std::uint64_t offset, std::size_t size);
    bool readWindow(std::uint64_t offset, std::size_t size);

    platform::File& file_;
    std::uint64_t fileSize_;
    std::uint64_t position_;
    platform::FileMapping mapping_;   // the window, mapped
    std::vector<std::uint8_t> window_; // or read
    const std::uint8_t* data_ = nullptr;
    std::uint64_t windowStart_ = 0; // file offset of data_[0]
    std::size_t windowSize_ = 0;    // valid bytes at data_
    std::uint64_t filePosition_ = 0;
    bool failed_ = false;
    int error_ = 0;
};

} // namespace tovarel
