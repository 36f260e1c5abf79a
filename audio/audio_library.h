// Starting and stopping the decoding library (FFmpeg, in the FFmpeg module), and opening sources.
#pragma once

#include "audio/audio_source.h"
#include "audio/byte_input.h"
#include "audio/encoded_output.h"
#include "audio/packet_decoder.h"
#include "audio/rate_converter.h"
#include "audio/stream_decoder.h"
#include "core/sound_format.h"

#include <memory>
#include <string_view>

namespace tovarel {

enum class AudioLibraryStart {
    Ready,        // decoding works
    WrongVersion, // the libraries found at run time are not the ones built against: end silently
    Failed,       // the module or a decoder the program cannot do without is missing: show
                  // kAudioLibraryFailureText
};

// The message the programs show when the decoding library cannot be started.
inline constexpr std::string_view kAudioLibraryFailureText = "Failed to initialize the software (0x0002020).";

// Loads the FFmpeg module (once; later calls answer the same) and checks that the FFmpeg
// libraries loaded at run time have the major versions it was built against and that the MP3
// and PCM decoders exist. A missing AAC decoder is not a failure: only AAC files then fail.
// The module is looked for in $TOVAREL_FFMPEG_MODULE, then beside the program's folder
// (../lib and the installed ../lib/tovarel), then in the program's folder.
AudioLibraryStart startAudioLibrary();

// Safe to call in every case, also when starting failed or never happened.
void stopAudioLibrary();

// True when an AAC decoder is present (after a successful start).
bool aacDecoderAvailable();

// A new decoding source; starts the library first when needed. Null when it cannot be started.
std::unique_ptr<AudioSource> createAudioSource();

// A new decoder of packets of `format` (G.711 A-law or mu-law, Speex) at `sampleRate` with
// `channels`; starts the library first when needed. Null when it cannot be started or has no
// decoder of that format.
std::unique_ptr<PacketDecoder> createPacketDecoder(SoundFormat format, int sampleRate, int channels);

// A new decoder of the MP3 frames `input` gives (which must outlive it); starts the library first
// when needed. Null when it cannot be started (`libraryStarted` false then) or the bytes hold no audio
// (`readFailed` tells whether reading them failed).
std::unique_ptr<StreamDecoder> createStreamDecoder(ByteInput& input, bool& libraryStarted, bool& readFailed);

// A new converter of 8- or 16-bit sound to 16-bit sound at another rate and channel count;
// starts the library first when needed. Null when it cannot be started or made.
std::unique_ptr<RateConverter> createRateConverter(int inRate, int inChannels, int inBits, int outRate, int outChannels);

// A new FLAC encoder writing to `output` (which must outlive it); starts the library first when
// needed. Null when it cannot be started or the encoder cannot be made.
std::unique_ptr<SampleEncoder> createFlacEncoder(ByteOutput& output, int sampleRate, int channels);

// A new muxer of `stream`'s packets into its container, writing to `output` (which must outlive
// it); starts the library first when needed. Null when it cannot be started or made.
std::unique_ptr<PacketMuxer> createPacketMuxer(ByteOutput& output, const MuxedStream& stream);

} // namespace tovarel
