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

std::optional<FlvTagReader::Header> FlvTagReader::headerAt(std::uint64_t offset) {
    if (offset >= fileSize_ || fileSize_ - offset < kFlvTagHeaderSize || !fill(offset, kFlvTagHeaderSize))
        return std::nullopt;
    const std::uint8_t* bytes = data_ + (offset - windowStart_);
    Header header;
    header.type = bytes[0];
    header.size = BitReader(bytes + 1, 3).readBits(24);
    header.milliseconds = BitReader(bytes + 4, 3).readBits(24) | (std::uint32_t{bytes[7]} << 24);
    header.streamIdZero = bytes[8] == 0 && bytes[9] == 0 && bytes[10] == 0;
    // The low five bits are the type; the bits above them are reserved or mark filtered tags.
    const std::uint8_t type = bytes[0] & 0x1F;
    header.knownType = type == kFlvAudioTag || type == kFlvVideoTag || type == kFlvScriptTag;
    return header;
}

bool FlvTagReader::agreesAt(std::uint64_t offset, const Header& header) {
    const std::uint64_t field = offset + kFlvTagHeaderSize + header.size;
    if (field > fileSize_ || fileSize_ - field < kFlvPreviousTagSizeField || !fill(field, kFlvPreviousTagSizeField))
        return false;
    return BitReader(data_ + (field - windowStart_), 4).readBits(32) == header.size + kFlvTagHeaderSize;
}

bool FlvTagReader::takenAt(std::uint64_t offset, const Header& header) {
    const std::uint64_t end = offset + kFlvTagHeaderSize + header.size; // after the body
    if (end > fileSize_)
        return false;
    if (agreesAt(offset, header))
        return true;
    if (!header.knownType || !header.streamIdZero)
        return false;
    // Its size field may still be right: the next tag tells, or the end of the file.
    const std::uint64_t next = end + kFlvPreviousTagSizeField;
    if (next >= fileSize_ || fileSize_ - next < kFlvTagHeaderSize)
        return true;
    const auto following = headerAt(next);
    return following && following->knownType && following->streamIdZero &&
           following->size <= fileSize_ - next - kFlvTagHeaderSize;
}

std::optional<std::uint64_t> FlvTagReader::resync(std::uint64_t from) {
    for (std::uint64_t at = from; !failed() && at < fileSize_ && fileSize_ - at >= kFlvTagHeaderSize; ++at) {
        const auto header = headerAt(at);
        if (!header)
            return std::nullopt;
        if (!header->knownType || !header->streamIdZero || !agreesAt(at, *header))
            continue;
        const std::uint64_t next = at + kFlvTagHeaderSize + header->size + kFlvPreviousTagSizeField;
        if (next == fileSize_)
            return at; // the last tag of the file
        const auto following = headerAt(next);
        if (following && following->knownType && following->streamIdZero && agreesAt(next, *following))
            return at;
    }
    return std::nullopt;
}

bool FlvTagReader::next(FlvTag& tag) {
    while (!failed() && position_ < fileSize_ && fileSize_ - position_ >= kFlvTagHeaderSize) {
        const auto header = headerAt(position_);
        if (!header)
            return false;
        if (takenAt(position_, *header)) {
            const std::uint64_t body = position_ + kFlvTagHeaderSize;
            tag = FlvTag{header->type, body, header->size, header->milliseconds};
            position_ = body + header->size + kFlvPreviousTagSizeField;
            return true;
        }
        const std::uint64_t damaged = position_;
        const auto found = resync(position_ + 1);
        if (!found) {
            // A tag cut short by the end of the file is a truncated download's last tag, not damage.
            const bool truncated = header->knownType && header->streamIdZero;
            if (!truncated && !failed())
                damaged_.push_back({damaged, fileSize_ - damaged});
            position_ = fileSize_;
            return false;
        }
        damaged_.push_back({damaged, *found - damaged});
        position_ = *found;
    }
    return false;
}

std::span<const std::uint8_t> FlvTagReader::body(const FlvTag& tag) {
    if (tag.bodySize == 0 || !fill(tag.bodyOffset, tag.bodySize))
        return {};
    return {data_ + (tag.bodyOffset - windowStart_), tag.bodySize};
}

} // namespace tovarel
