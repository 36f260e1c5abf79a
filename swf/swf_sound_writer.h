// Turning the sound tags of an SWF walk into sound files: every event sound one file, the stream
// of each timeline one file; MP3 and PCM copied as stored, ADPCM, Nellymoser, G.711 and Speex
// decoded.
#pragma once

#include "audio/packet_feed.h"
#include "audio/sound_output.h"
#include "core/skipped_sound.h"
#include "core/sound_element.h"
#include "core/speex_frames.h"
#include "swf/stream_state.h"
#include "swf/swf_tag_walker.h"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovarel {

class SwfSoundWriter final : public SwfSoundTagHandler {
public:
    // Names the files `basePath`_001.mp3, _002.wav, ... in the order the sounds are met, and
    // writes them through `output` (a listing's output names and writes nothing).
    SwfSoundWriter(SoundOutput& output, std::string basePath);
    ~SwfSoundWriter() override;
    SwfSoundWriter(const SwfSoundWriter&) = delete;
    SwfSoundWriter& operator=(const SwfSoundWriter&) = delete;

    void defineSound(std::span<const std::uint8_t> tag) override;
    void streamHead(std::span<const std::uint8_t> tag) override;
    void streamBlock(std::span<const std::uint8_t> tag) override;
    void enterSprite(std::uint16_t id) override;
    void leaveSprite() override;
    void showFrame() override;
    // Keeps the timing of stream sounds: where their timeline ran frames without blocks after
    // their samples were used up, the file gets silence of that length. `frameRateFixed` is the
    // movie's 8.8 frame rate. Off unless set, and never for a listing.
    void keepTiming(std::uint16_t frameRateFixed) { timingFrameRate_ = frameRateFixed; }
    // Names event sounds that have a name here `<base>_<name>` instead of by number (the number
    // is used up all the same, so that the others keep theirs).
    void nameEventSounds(std::map<std::uint16_t, std::string> names) { fileNames_ = std::move(names); }
    void otherTag(SwfTag type, std::span<const std::uint8_t> tag) override;
    // The export and class names met in the walk, by character id.
    std::map<std::uint16_t, std::string>& symbolNames() { return symbolNames_; }
    // A disk that refuses to write ends the walk.
    bool stopped() const override { return output_.storage().failed; }

    // Finishes the stream of the timeline being walked (the main one, once the walk is done).
    void closeStream();
    // The sounds in the order they were met, and where each came from.
    std::vector<SoundElement>& elements() { return elements_; }
    std::vector<SwfSoundOrigin>& origins() { return origins_; }
    // The sounds no file was made of, in the order they were met, and why.
    std::vector<SkippedSound>& skipped() { return skipped_; }

private:
    // Claims the file of a sound (MP3 or WAV, by the element) under the next free number and
    // names the element after it.
    bool claimSound(SoundElement& element, SoundFile& sound, std::optional<std::uint16_t> eventId = std::nullopt);
    bool writeAdpcm(SoundFile& sound, BitReader& body, std::uint32_t frames, bool stereo, bool sixteenBit);
    // Decodes G.711 or Speex data (null: what the decoder still holds at the end) and writes its
    // samples.
    bool writePackets(PacketDecoder& decoder, SoundFile& sound, SoundFormat format, const std::uint8_t* data,
                      std::size_t size);
    void appendElement(const SoundElement& element, const SwfSoundOrigin& origin);
    // Keeping timing, before a block of `blockSamples` samples is written: writes the silence owed
    // before it and counts both.
    void keepTimeBefore(std::uint64_t blockSamples);
    // Writes `samples` of silence to the stream's file; returns the samples written (MP3 silence
    // is whole frames).
    std::uint64_t writeSilence(std::uint64_t samples);
    void resetStream();
    void skip(bool stream, std::uint16_t id, std::optional<SoundFormat> format, SkipReason reason, int systemError = 0);

    SoundOutput& output_;
    std::string basePath_;
    std::int32_t nextNumber_ = 1;
    std::optional<std::uint16_t> timingFrameRate_; // set when stream timing is kept
    std::map<std::uint16_t, std::string> fileNames_;   // event sounds named by the movie
    std::map<std::uint16_t, std::string> symbolNames_; // met in the walk
    StreamState stream_;                   // the stream of the timeline being walked
    std::vector<StreamState> streamStack_; // enclosing timelines' streams, newest last
    std::vector<SoundElement> elements_;
    std::vector<SwfSoundOrigin> origins_;
    std::vector<SkippedSound> skipped_;
    PacketFeed packets_;
};

} // namespace tovarel
