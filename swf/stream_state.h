// The stream sound of one timeline (the main movie or a sprite) while its tags are walked.
#pragma once

#include "audio/nellymoser_decoder.h"
#include "audio/packet_decoder.h"
#include "audio/sound_output.h"
#include "core/skipped_sound.h"
#include "core/mp3_frame_counter.h"
#include "core/mp3_gap_filler.h"
#include "core/stream_timing.h"
#include "core/sound_format.h"
#include "core/sound_element.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tovarel {

struct StreamState {
    SoundFormat format = SoundFormat::PcmNative; // of the stream, as its head stores it
    std::uint32_t samplesPerBlock = 0; // the head's sample count per block
    std::int32_t open = 0;             // 1 while an output file is claimed for this stream
    std::unique_ptr<NellymoserDecoder> decoder; // formats 4 to 6 while the file is open
    std::unique_ptr<PacketDecoder> packets;     // G.711 and Speex while the file is open
    SkipReason failedBy = SkipReason::NoDecoder; // why the stream's samples cannot be had,
    bool undecodable = false;                    // when they cannot
    SoundFile sound;                   // the output file, or none
    SoundElement element;              // the element being built; sampleCount runs on

    // Beyond the stream itself: whether a head started it, where it lives, what it holds.
    bool headSeen = false;
    bool frameHeaderSeen = false; // MP3: rate and channels taken from the first frame header
    std::uint16_t timeline = 0;   // 0 for the main timeline, else the sprite's id
    std::uint32_t frame = 0;      // the timeline's frames shown so far: the current frame's index
    std::optional<std::uint32_t> firstBlockFrame; // the frame the stream's first block came in
    std::uint32_t blocks = 0;     // blocks counted
    std::uint32_t headlessBlocks = 0;    // blocks met before any head: their format is unknown
    std::uint32_t unsupportedBlocks = 0; // blocks of a format no decoder here reads
    Mp3FrameCounter mp3Frames;    // MP3: the frames of all blocks, which give the real length

    // Keeping timing: where silence belongs, and what it takes to write it.
    std::optional<StreamBlockTiming> timing;
    Mp3GapFiller mp3Gaps;                  // MP3: silent frames shaped like the stream's
    std::uint64_t nellymoserBytes = 0;     // Nellymoser: bytes of all blocks (64 a packet)
    std::uint64_t silentSamples = 0;       // written for gaps
};

// An MP3 sound's length and sample size from its frames: every frame counts, whatever the tag or
// the blocks say (a real movie's tag counts no samples over 2 s of frames). Without frames the
// count stays as it was.
void takeMp3Length(SoundElement& element, const Mp3FrameCounter& frames);
void takeMp3Length(SoundElement& element, const std::uint8_t* data, std::size_t size);

// Where a produced sound came from, for listings: an event sound (DefineSound) or the stream of a
// timeline.
struct SwfSoundOrigin {
    bool stream = false;
    std::uint16_t id = 0;       // the DefineSound's sound id (event sounds)
    std::uint16_t timeline = 0; // 0 for the main timeline, else the sprite's id
    SoundFormat format = SoundFormat::PcmNative; // as stored
    std::uint32_t blocks = 0;   // stream blocks counted (stream sounds)
    std::uint32_t firstFrame = 0; // stream sounds: the frame of its timeline with its first block
};

} // namespace tovarel
