// Reading an FLV file tag by tag.
#include "flv/flv_tag_reader.h"

#include "core/bit_reader.h"
#include "flv/flv_layout.h"

#include <algorithm>
#include <cstring>

namespace tovarel {
namespace {

// Bytes mapped at a time, and read at a time where mapping fails: large enough that interleaved
// video and audio tags take few mappings or reads.
constexpr std::size_t kMapWindowSize = 16 << 20;
constexpr std::size_t kWindowSize = 1 << 20;

} // namespace

FlvTagReader::FlvTagReader(platform::File& file, std::uint64_t fileSize, std::uint64_t firstTag)
    : file_(file), fileSize_(fileSize), position_(firstTag), filePosition_(UINT64_MAX) {}

bool FlvTagReader::failWith(int error) {
    failed_ = true;
    error_ = error;
    return false;
}

bool FlvTagReader::fill(std::uint64_t offset, std::size_t size) {
    if (offset >= windowStart_ && offset + size <= windowStart_ + windowSize_)
        return true;
    if (mapping_.changed())
        return failWith(0); // the file became shorter while its pages were mapped
    return mapWindow(offset, size) || readWindow(offset, size);
}

bool FlvTagReader::mapWindow(std::uint64_t offset, std::size_t size) {
    const std::uint64_t start = offset - offset % platform::FileMapping::pageSize();
    const auto length = static_cast<std::size_t>(
        std::min<std::uint64_t>(fileSize_ - start, std::max<std::uint64_t>(kMapWindowSize, offset + size - start)));
    if (!mapping_.map(file_, start, length, true))
        return false;
    data_ = mapping_.data();
    windowStart_ = start;
    windowSize_ = length;
    return true;
}

bool FlvTagReader::readWindow(std::uint64_t offset, std::size_t size) {
    const std::uint64_t windowEnd = windowStart_ + windowSize_;
    // Keep the bytes of the window from `offset` on, then read what follows them.
    std::size_t kept = 0;
    if (data_ == window_.data() && offset >= windowStart_ && offset < windowEnd) {
        kept = static_cast<std::size_t>(windowEnd - offset);
        std::memmove(window_.data(), window_.data() + (offset - windowStart_), kept);
    }
    const std::uint64_t readFrom = offset + kept;
    const auto wanted = static_cast<std::size_t>(
        std::min<std::uint64_t>(std::max(size, kWindowSize) - kept, fileSize_ - std::min(fileSize_, readFrom)));
    if (window_.size() < kept + wanted)
        window_.resize(kept + wanted);
    data_ = window_.data();
    windowStart_ = offset;
    windowSize_ = kept;
    if (filePosition_ != readFrom && !file_.seek(readFrom))
        return failWith(file_.error());
    filePosition_ = UINT64_MAX;
    const auto count = file_.read(window_.data() + kept, wanted);
    if (!count)
        return failWith(file_.error());
    filePosition_ = readFrom + *count;
    windowSize_ = kept + *count;
    if (*count < wanted)
        return failWith(0); // shorter than when it was opened
    return windowSize_ >= size || failWith(0);
}

bool FlvTagReader::next(FlvTag& tag) {
    if (failed() || position_ >= fileSize_ || fileSize_ - position_ < kFlvTagHeaderSize)
        return false;
    if (!fill(position_, kFlvTagHeaderSize))
        return false;
    const std::uint8_t* header = data_ + (position_ - windowStart_);
    const std::uint64_t body = position_ + kFlvTagHeaderSize;
    const std::uint32_t size = BitReader(header + 1, 3).readBits(24);
    if (body + size > fileSize_)
        return false; // a truncated last tag is dropped
    const std::uint32_t milliseconds = BitReader(header + 4, 3).readBits(24) | (std::uint32_t{header[7]} << 24);
    tag = FlvTag{header[0], body, size, milliseconds};
    position_ = body + size + kFlvPreviousTagSizeField;
    return true;
}

std::span<const std::uint8_t> FlvTagReader::body(const FlvTag& tag) {
    if (tag.bodySize == 0 || !fill(tag.bodyOffset, tag.bodySize))
        return {};
    return {data_ + (tag.bodyOffset - windowStart_), tag.bodySize};
}

} // namespace tovarel
