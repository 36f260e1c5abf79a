// FFmpeg's own programs (ffmpeg, ffprobe) as an outside judge of the files we write: what any
// player built on FFmpeg decodes from them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovarel::testing {

// The samples the ffmpeg program decodes from the first audio stream of `path`, as interleaved
// 16-bit little-endian bytes; `decoder` picks the decoder ("libspeex"), empty for FFmpeg's own
// choice. Empty when it fails.
std::vector<std::uint8_t> ffmpegSamples(const std::string& path, const std::string& decoder = {});

// The first audio stream's packets as the ffmpeg program copies them out, unchanged, into a file
// of `format` ("adts", "mp3").
std::vector<std::uint8_t> ffmpegCopiedPackets(const std::string& path, const std::string& format);

// The value ffprobe gives for `entry` of the first audio stream ("duration_ts"), or for an entry
// of another section ("format_tags=title", "stream_tags=title"); empty when there is none.
std::string ffprobeValue(const std::string& path, const std::string& entry);

} // namespace tovarel::testing
