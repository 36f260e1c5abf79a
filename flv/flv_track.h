// An FLV clip as a source: its header, and its one sound, the audio track, read tag by tag from the
// open file (never held whole) by the first audio tag's format, with the timing its timestamps give.
#pragma once

#include "audio/piece_samples.h"
#include "core/failure.h"
#include "core/mp3_frame_counter.h"
#include "core/progress.h"
#include "core/adts_header.h"
#include "core/sound_packets.h"
#include "core/stream_timing.h"
#include "flv/flv_tag_reader.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovarel {

// The open clip: its 9-byte header read and checked.
class FlvClip {
public:
    // Opens `path`; false (with failure()) when it is not a readable FLV file. `whole` keeps the
    // file open for reading its tags; otherwise only the header is read.
    bool open(const std::string& path, bool whole);

    std::uint8_t version() const { return version_; }
    std::uint64_t fileSize() const { return fileSize_; }
    std::uint64_t firstTag() const { return firstTag_; }
    platform::File& file() { return file_; }
    const Failure& failure() const { return failure_; }

private:
    bool fail(FailureKind kind, std::string text, int systemError = 0);

    platform::File file_;
    std::uint8_t version_ = 0;
    std::uint64_t fileSize_ = 0;
    std::uint64_t firstTag_ = 0;
    Failure failure_;
};

// The payloads of the clip's audio tags (after their format byte), in order; each packet's progress
// is its place in the file. Tags without data have no format byte and are passed over. While it
// passes over other tags (video, often most of a file), the reader reports its place to
// `progress` and stops when it is cancelled.
class FlvTrackReader final : public PacketReader {
public:
    FlvTrackReader(FlvClip& clip, Progress& progress);

    bool next(SoundPacket& packet) override;
    // The packet last read comes again from the next call to next() (its bytes are still in place).
    void unread() { again_ = true; }
    bool rewind() override;
    bool failed() const override { return tags_->failed() || bodyFailed_; }
    std::uint64_t position() const override { return std::min(tags_->position(), clip_.fileSize()); }

    // The format byte of the audio tag last read.
    std::uint8_t formatByte() const { return formatByte_; }
    // Audio tags with data read so far.
    std::uint32_t audioTags() const { return audioTags_; }
    const std::vector<DamagedStretch>& damaged() const { return tags_->damaged(); }
    // Why reading stopped when it failed: a read error, or a file that became shorter.
    Failure readFailure() const;

private:
    FlvClip& clip_;
    Progress& progress_;
    std::unique_ptr<FlvTagReader> tags_;
    SoundPacket last_;
    bool again_ = false;
    std::uint8_t formatByte_ = 0;
    std::uint32_t audioTags_ = 0;
    bool bodyFailed_ = false;
};

// What the first audio tag's format byte says of the track.
SoundTraits flvTrackTraits(std::uint8_t formatByte);

// An FLV track's timing: each tag carries its time in milliseconds; where a tag starts later than
// the samples before it end, silence is owed (Flash's microphone sends nothing while it hears
// silence). AAC's silence is placed in the decoded sound, counted in its frames.
class FlvTrackTiming final : public SoundTiming {
public:
    explicit FlvTrackTiming(const SoundTraits& traits) : traits_(traits), pieces_(traits.layout) {}

    Silence silenceBefore(const SoundPacket& packet, std::optional<std::uint32_t> lastMp3Rate) override;
    void silenceWritten(std::uint64_t samples) override;
    void restart() override { *this = FlvTrackTiming(traits_); }

private:
    // The samples a tag's payload adds to the track.
    std::uint64_t samplesOf(const SoundPacket& packet);

    SoundTraits traits_;
    TimestampTiming timing_;
    std::optional<AacConfig> aac_;     // from the last sequence header
    PieceSamples pieces_;                // the other formats
    std::uint64_t aacFrames_ = 0;       // AAC: samples of the frames so far
    std::uint64_t samples_ = 0;         // of the tag last asked about
    bool counted_ = false;              // whether that tag takes part in the timing
};

} // namespace tovarel
