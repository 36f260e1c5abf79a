// The sounds of an SWF movie, found in one walk of its tags: every event sound (DefineSound) and
// the stream sound of each timeline, with what the movie declares about each, where each one's
// data lies in the image, and the sounds it holds that no file can be made of. Nothing is read
// twice and nothing is written: the sounds are written from this afterwards.
#pragma once

#include "core/mp3_frame_counter.h"
#include "core/skipped_sound.h"
#include "core/sound_packets.h"
#include "swf/swf_tag_walker.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace tovarel {

// A piece of a sound's data in the image.
struct SwfPiece {
    std::uint32_t offset = 0; // from the start of the image
    std::uint32_t size = 0;
    std::uint32_t frame = 0;  // stream blocks: the frames of its timeline shown since the stream's head
};

struct SwfSound {
    SoundTraits traits;
    std::vector<SwfPiece> pieces; // an event sound's data, or a stream's blocks
    // ADPCM: the frames each piece decodes to (an event sound's count, a stream's samples per block).
    std::optional<std::uint64_t> framesPerPiece;
    // Takes a number but gives no file: a stream head of a format no decoder here reads, or one no
    // block follows (Flash writes many).
    bool numberOnly = false;
    // Where its outcome stands among the movie's produced and skipped sounds, which come in the
    // order they complete: an event sound at its DefineSound, a stream when its timeline ends it.
    std::size_t place = 0;
    std::uint64_t bytes = 0; // of all pieces
};

// A skipped sound and where it stands among the outcomes.
struct PlacedSkip {
    std::size_t place = 0;
    SkippedSound sound;
};

class SwfCatalogue final : public SwfSoundTagHandler {
public:
    // Reads pieces' places relative to `image` (the image the walk goes over).
    explicit SwfCatalogue(const std::uint8_t* image) : image_(image) {}

    void defineSound(std::span<const std::uint8_t> tag) override;
    void streamHead(std::span<const std::uint8_t> tag) override;
    void streamBlock(std::span<const std::uint8_t> tag) override;
    void enterSprite(std::uint16_t id) override;
    void leaveSprite() override;
    void showFrame() override;
    void otherTag(SwfTag type, std::span<const std::uint8_t> tag) override;
    bool stopped() const override { return false; }
    // Ends the stream of the timeline being walked (the main one, once the walk is done).
    void closeStream();

    // The sounds in the order their names are taken: at their DefineSound or stream head.
    const std::vector<SwfSound>& sounds() const { return sounds_; }
    // The sounds the movie holds that no file can be made of, and why.
    const std::vector<PlacedSkip>& skipped() const { return skipped_; }
    // The export and class names met in the walk, by character id.
    const std::map<std::uint16_t, std::string>& symbolNames() const { return symbolNames_; }
    // How many outcomes there are places for.
    std::size_t places() const { return places_; }

private:
    // The stream of the timeline being walked.
    struct Stream {
        std::optional<std::size_t> sound; // its entry in sounds_, once a head started it
        SoundFormat format = SoundFormat::PcmNative;
        bool headSeen = false;
        bool supported = false;
        std::uint32_t samplesPerBlock = 0;
        std::int16_t latencySeek = 0;        // MP3: the decoded samples the stream starts after
        std::uint16_t timeline = 0;
        std::uint32_t frame = 0;     // frames of the timeline shown so far
        std::uint32_t headFrame = 0; // the frame the head came in
        std::optional<std::uint32_t> firstBlockFrame;
        std::uint32_t blocks = 0;
        std::uint32_t headlessBlocks = 0;    // blocks before any head: their format is unknown
        std::uint32_t unsupportedBlocks = 0; // blocks of a format no decoder here reads
        std::uint32_t sampleCount = 0;       // running total, saturating
        std::uint64_t nellymoserBytes = 0;   // Nellymoser: the bytes of all blocks
        bool frameHeaderSeen = false;        // MP3: rate and channels taken from a frame header
        Mp3FrameCounter mp3Frames;           // MP3: the frames of all blocks, the real length
    };

    void skip(SoundRole role, std::uint16_t id, std::optional<SoundFormat> format, SkipReason reason);
    // A StartSound: a sound it plays more than once keeps that loop.
    void startSound(std::span<const std::uint8_t> tag);
    void resetStream();
    SwfPiece pieceOf(const std::uint8_t* data, std::size_t size, std::uint32_t frame) const;

    const std::uint8_t* image_;
    Stream stream_;
    std::vector<Stream> streamStack_; // enclosing timelines' streams, newest last
    std::vector<SwfSound> sounds_;
    std::vector<PlacedSkip> skipped_;
    std::map<std::uint16_t, std::string> symbolNames_;
    std::map<std::uint16_t, std::size_t> eventSounds_; // the entry in sounds_ of each event sound, by id
    std::size_t places_ = 0;
};

} // namespace tovarel
