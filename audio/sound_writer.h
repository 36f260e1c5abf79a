// The one writer of the engine: a sound, as any source yields it, becomes one file of the target
// type. MP3 sound into an MP3 target is copied frame for frame; everything else is decoded and its
// samples go straight into the WAV writer or the MP3 encoder. No file lies between a decoder and
// an encoder, and what the file holds is known from what was written.
#pragma once

#include "audio/pcm_sink.h"
#include "audio/write_problem.h"
#include "core/output_format.h"
#include "core/progress.h"
#include "core/sound_tags.h"
#include "core/sound_element.h"
#include "core/sound_packets.h"

#include <functional>
#include <string>
#include <string_view>

namespace tovarel {

// The caption of a phase that brings sounds to the target type.
inline constexpr std::string_view kConvertingToMp3 = "Converting to MP3...";
inline constexpr std::string_view kConvertingToWav = "Converting to WAV...";
inline constexpr std::string_view kConvertingToFlac = "Converting to FLAC...";
inline constexpr std::string_view kKeepingNativeCodecs = "Keeping native codecs...";
std::string_view convertingCaption(OutputFormat format);

struct SoundTarget {
    OutputOptions output;
    // The next name to try for the sound's file with `extension` (".mp3", ".wav", ...): the first free
    // name of its pattern. Asked again when another program takes a name first, and for the other
    // extension when the sound is kept in its stored form.
    std::function<std::string(std::string_view extension)> nextName;
    // A sound that cannot be brought to the target (NotConvertible, CutShort, or no samples for an
    // MP3 file) is written in the form nearest to how it is stored instead: MP3 frames as MP3,
    // everything else as WAV. Movies keep their sounds so; an FLV track fails instead.
    bool keepStoredForm = false;
    // With `output.tags`: the tags of the sound's file, asked once its name is taken.
    std::function<SoundTags()> tags;
};

struct WrittenSound {
    WriteProblem problem = WriteProblem::None;
    int systemError = 0;
    // When written: the file and what it holds (its rate, sample size and channels, and the
    // samples it plays, silence put in for the timing included).
    SoundElement element;
    // Where the file, gapless, cannot hold exactly what the source plays: why, as the user reads it.
    std::string note;
};

// Writes the sound `packets` hold as `traits` describes it, its timing kept when `timing` is given.
// Progress goes to `progress` (positions in the packets' own units); Cancel stops it. On any
// problem nothing of it is left on disk.
WrittenSound writeSound(const SoundTraits& traits, PacketReader& packets, SoundTiming* timing, const SoundTarget& target,
                        Progress& progress);

// Decodes the sound into `sink` (stored MP3 too), its timing kept when `timing` is given. A sink
// that refuses samples gives StorageFailed (its owner knows why).
WriteProblem decodeSound(const SoundTraits& traits, PacketReader& packets, SoundTiming* timing, PcmSink& sink,
                         Progress& progress);

} // namespace tovarel
