// What a movie plays of an MP3 sound, and how a file can say so.
#include "core/mp3_played_range.h"

namespace tovarel {
namespace {

// Builds the count with its unit for user-facing problem texts: 1 gives "1 sample", 3 gives "3
// samples".
std::string samples(std::int64_t count) { return std::to_string(count) + (count == 1 ? " sample" : " samples"); }

} // namespace

DecodedTrim decodedTrim(const Mp3Playing& playing) {
    const Mp3PlayedRange& range = playing.range;
    DecodedTrim trim;
    if (range.seek < 0) {
        trim.problem = "its seek of " + samples(range.seek) + " is negative";
        return trim;
    }
    // Computed in 64 bits, so a seek near the int32 maximum plus any count cannot wrap.
    const std::uint64_t end = std::uint64_t(range.seek) + range.count;
    if (end > playing.frameSamples) {
        trim.problem = "it plays " + samples(range.count) + " from sample " + std::to_string(range.seek) + ", past the end of its " +
                       samples(static_cast<std::int64_t>(playing.frameSamples));
        return trim;
    }
    // For example, with frameSamples 11520, seek 1105 and count 10000, the end is 11105, which
    // gives head 1105 and tail 415.
    trim.possible = true;
    trim.head = static_cast<std::uint64_t>(range.seek);
    trim.tail = playing.frameSamples - end;
    return trim;
}

InfoTrim infoTrim(const Mp3Playing& playing) {
    InfoTrim info;
    const DecodedTrim trim = decodedTrim(playing);
    if (!trim.possible) {
        info.kind = InfoTrim::Kind::Impossible;
        info.problem = trim.problem;
        return info;
    }
    // Kind stays None here, so the caller writes no Info frame.
    if (trim.head == 0 && trim.tail == 0)
        return info; // the whole of the frames: nothing to say
    info.kind = InfoTrim::Kind::Impossible;
    if (playing.firstFrame.layer != 3) {
        info.problem = "its frames are not Layer III, which an Info frame describes";
    } else if (trim.head < kMp3DecoderDelay) {
        info.problem = "its seek of " + samples(static_cast<std::int64_t>(trim.head)) + " is shorter than the decoder's delay of " +
                       std::to_string(kMp3DecoderDelay);
    } else if (trim.head - kMp3DecoderDelay > kMp3InfoLargestTrim || trim.tail + kMp3DecoderDelay > kMp3InfoLargestTrim) {
        info.problem = "it skips more of its frames than an Info frame can say";
    } else {
        // Continuing the example of head 1105 and tail 415: the delay is 1105 - 529 = 576 and the
        // padding is 415 + 529 = 944, both within 12 bits.
        info.kind = InfoTrim::Kind::InfoFrame;
        info.delay = static_cast<std::uint32_t>(trim.head - kMp3DecoderDelay);
        info.padding = static_cast<std::uint32_t>(trim.tail + kMp3DecoderDelay);
    }
    return info;
}

} // namespace tovarel
