// Joining MP3 files byte for byte.
#include "core/file_merge.h"

#include "core/mp3_info_frame.h"

#include "platform/file.h"
#include "platform/replacement_file.h"

#include <memory>

namespace tovarel {
namespace {

constexpr std::size_t kId3HeaderSize = 10;
constexpr std::uint8_t kId3FooterFlag = 0x10;
constexpr std::size_t kLargestFrame = 2881; // room for the longest MPEG audio frame

// Where the audio of the file `in` starts: after a leading ID3v2 tag and an Info frame. 0 for a
// file that starts with neither (or that cannot be read so far: the copy then says so).
std::uint64_t audioStart(platform::File& in) {
    std::uint8_t head[kLargestFrame];
    std::uint64_t start = 0;
    auto got = in.read(head, kId3HeaderSize);
    if (got && *got == kId3HeaderSize && head[0] == 'I' && head[1] == 'D' && head[2] == '3' && head[3] != 0xFF &&
        ((head[6] | head[7] | head[8] | head[9]) & 0x80) == 0) {
        const std::uint64_t size = std::uint64_t{head[6]} << 21 | std::uint64_t{head[7]} << 14 | std::uint64_t{head[8]} << 7 | head[9];
        start = kId3HeaderSize + size + ((head[5] & kId3FooterFlag) ? kId3HeaderSize : 0);
    }
    if (!in.seek(start) || !(got = in.read(head, sizeof head)))
        return 0;
    if (const auto info = readMp3InfoFrame(head, *got))
        start += parseMp3FrameHeader(head, *got)->frameLength;
    return start;
}

} // namespace

bool mergeFiles(const std::vector<std::string>& inputs, const std::string& target) {
    platform::ReplacementFile out(target);
    if (!out.isOpen())
        return false;
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(kMergeBufferSize);
    for (const std::string& path : inputs) {
        platform::File in = platform::File::openRead(path);
        if (!in)
            return false;
        in.adviseSequential();
        if (!in.seek(audioStart(in)))
            return false;
        // A read error fails the merge: a silently shortened file would be reported as merged.
        if (!platform::copyRest(in, out.file(), {buffer.get(), kMergeBufferSize}))
            return false;
    }
    return out.commit();
}

} // namespace tovarel
