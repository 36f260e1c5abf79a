// Reading an FLV file tag by tag through a window of the file, never holding the whole file.
#pragma once

#include "core/job_result.h"
#include "platform/file.h"
#include "platform/file_mapping.h"

#include <cstddef>
#include <cstdint>
#include <optional>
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
// the window and the largest tag body (16 MiB) whatever the file's size. The file ends where it
// ended when it was opened (`fileSize`); a last tag that runs past that end is left out, as a
// truncated download's is. A read error, or a file that has become shorter than `fileSize`
// meanwhile, stops the walk with failed() set: the file is being changed or cannot be read, and
// its tags cannot be trusted.
//
// A tag is taken when its previous-tag-size field (after its body) agrees with its size, or, for
// the many files whose muxers write that field wrong, when it is of a known type and the next tag
// looks like one too. Anything else is damage (a stretch of zeros where a recording broke off, a
// cut-in piece of another file): the walk looks ahead, as FFmpeg's demuxer does, for the next
// place where a tag and the one after it agree with their sizes, and goes on from there; the
// stretch passed over is kept in damaged().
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
    // The stretches of damage passed over so far.
    const std::vector<DamagedStretch>& damaged() const { return damaged_; }

private:
    // The tag header at `offset`, when it fits in the file; none when it does not (or a read failed).
    struct Header {
        std::uint8_t type = 0;
        std::uint32_t size = 0;
        std::uint32_t milliseconds = 0;
        bool streamIdZero = false;
        bool knownType = false; // audio, video or script data
    };
    std::optional<Header> headerAt(std::uint64_t offset);
    // True when the previous-tag-size field after the tag at `offset` says the tag's length.
    bool agreesAt(std::uint64_t offset, const Header& header);
    // Whether the tag at `offset` is taken as a tag (see the class comment).
    bool takenAt(std::uint64_t offset, const Header& header);
    // The first offset from `from` on where a tag and the one after it agree with their sizes (or
    // one that agrees ends the file); none when there is none.
    std::optional<std::uint64_t> resync(std::uint64_t from);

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
    std::vector<DamagedStretch> damaged_;
};

} // namespace tovarel
