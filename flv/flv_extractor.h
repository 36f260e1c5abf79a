// The FLV file reader: its audio track becomes one output file (MP3 copied, PCM/ADPCM/Nellymoser
// as WAV, AAC framed as ADTS), converted to the wanted type when needed.
#pragma once

#include "audio/nellymoser_decoder.h"
#include "audio/packet_feed.h"
#include "audio/sound_output.h"
#include "audio/transcode.h"
#include "core/failure.h"
#include "core/mp3_frame_counter.h"
#include "core/mp3_gap_filler.h"
#include "core/stream_timing.h"
#include "core/progress.h"
#include "core/sound_format.h"
#include "core/sound_element.h"
#include "core/adts_header.h"
#include "flv/flv_layout.h"
#include "platform/file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovarel {

// Lives for one check or one batch run; every load starts clean.
class FlvExtractor {
public:
    FlvExtractor();
    virtual ~FlvExtractor();
    FlvExtractor(const FlvExtractor&) = delete;
    FlvExtractor& operator=(const FlvExtractor&) = delete;

    void reset();
    // Header-only: reads and checks the 9-byte header. Otherwise keeps the file open for the walk. Writes
    // nothing. False (with failureText()) when the file is not a readable FLV file.
    bool load(const std::string& path, bool headerOnly);
    // Writes the audio track as one file of the target type. True when a file was produced;
    // outputPath() and the sound properties then describe it. On false nothing this call wrote
    // remains on disk and failureText() says why (no audio, unsupported format, cancelled,
    // write error, failed conversion).
    bool extract(const std::string& path, bool toMp3, Progress& progress);
    // Reads the file and describes its audio track without writing anything.
    bool catalogue(const std::string& path, Progress& progress);
    // Puts the output into `folder` (made when missing) instead of beside the source.
    void setOutputFolder(std::string folder) { outputFolder_ = std::move(folder); }
    // Names the outputs after `name` (a file name; its extension is dropped) instead of the file
    // read, which may be a spool of an archive's member; used with an output folder. Kept for
    // later files; empty restores the usual rule.
    void setOutputName(std::string name) { outputName_ = std::move(name); }
    // Keeps the track's timing: where a tag starts later than the sound before it ends (Flash's
    // microphone sends nothing while it hears silence), the file gets silence (MP3: silent frames)
    // instead of the tags being joined end to end; AAC gets it when the track is converted. Off by
    // default; kept for later files.
    void setKeepTiming(bool keep) { keepTiming_ = keep; }

    std::uint8_t version() const { return version_; }
    std::int32_t sampleRate() const { return sampleRate_; }
    std::uint32_t bitsPerSample() const { return bitsPerSample_; }
    std::int32_t channels() const { return channels_; }
    std::uint32_t sampleCount() const { return sampleCount_; }
    const std::string& outputPath() const { return outputPath_; }
    // The produced sound as the lists show it.
    SoundElement element() const;
    // The first audio tag's format, and how many audio tags hold data (catalogue and extract).
    bool hasAudio() const { return audioTags_ > 0; }
    SoundFormat format() const { return format_; }
    std::uint32_t audioTags() const { return audioTags_; }
    std::uint64_t fileSize() const { return fileSize_; }
    const Failure& failure() const { return failure_; }
    const std::string& failureText() const { return failure_.text; }

private:
    bool fail(FailureKind kind, std::string text, int systemError = 0);
    bool prepareOutputBase(const std::string& path);
    // Reads the tags in order; false (with failureText()) when the file could not be read whole.
    bool walk(Progress& progress);
    bool handleAudioTag(std::span<const std::uint8_t> body, std::uint32_t milliseconds);
    // The samples an audio tag's payload adds to the track (an AAC configuration: none).
    std::uint64_t samplesOf(const std::uint8_t* payload, std::size_t size);
    // Keeping timing, before a tag stamped `milliseconds` adds `samples`: writes the silence owed.
    void keepTimeBefore(std::uint32_t milliseconds, std::uint64_t samples);
    bool openOutput(std::uint8_t formatByte);
    void writeOutput(const std::uint8_t* data, std::size_t size);
    // Decodes one G.711 or Speex packet (null: what the decoder still holds) and writes its samples; false
    // (with failureText()) when the decoder failed.
    bool writeDecoded(const std::uint8_t* data, std::size_t size);
    bool finishOutput();
    void closeOutput();
    void discardOutput();
    bool convertOutput(bool toMp3, Progress& progress);
    bool readBack();
    void takeMp3Properties();

    std::uint8_t version_ = 0;
    std::int32_t sampleRate_ = 0;
    std::uint32_t bitsPerSample_ = 0;
    std::int32_t channels_ = 0;
    std::uint32_t sampleCount_ = 0;
    std::string outputPath_;
    AacConfig aac_;
    bool aacConfigSeen_ = false;
    std::unique_ptr<NellymoserDecoder> nellymoser_;
    std::unique_ptr<PacketDecoder> packets_; // G.711 and Speex
    PacketFeed feed_; // G.711 in pieces, Speex frame by frame

    platform::File source_;          // open from load until the walk is done
    std::uint64_t fileSize_ = 0;
    std::uint64_t firstTagPos_ = 0;

    SoundFormat format_ = SoundFormat::PcmNative;
    FlvOutputKind outputKind_ = FlvOutputKind::None;
    SoundOutput output_; // a conversion's file, or a listing's output that keeps nothing
    SoundFile sound_;    // the track's file while it is written
    std::string basePath_;
    std::string outputFolder_;
    std::string outputName_;

    std::uint32_t audioTags_ = 0;
    bool keepTiming_ = false;
    std::optional<TimestampTiming> timing_; // while a track's timing is kept
    Mp3GapFiller mp3Gaps_;
    std::uint64_t nellymoserBytes_ = 0;
    std::uint64_t silentSamples_ = 0;
    std::vector<SilenceGap> aacGaps_; // AAC: the silences the conversion puts in
    std::uint64_t aacFrames_ = 0;     // AAC: samples of the frames written so far
    Mp3FrameCounter mp3Frames_;
    Failure failure_;
};

} // namespace tovarel
