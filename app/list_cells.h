// The columns of the main window's two lists and the texts of their rows: source files and
// produced sounds.
#pragma once

#include "core/job_result.h"
#include "core/job_result.h"
#include "core/skipped_sound.h"
#include "core/sound_element.h"
#include "core/swf_movie_info.h"
#include "ui/row_cells.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovarel {

enum class SourceColumn : int { Number, File, Status, Version, Dimension, Length, Rate, Frames, Path, Count };
enum class OutputColumn : int { Number, File, Format, Length, Bits, Frequency, Channels, Path, Count };

using SourceRow = RowCells<SourceColumn>;
using OutputRow = RowCells<OutputColumn>;

// A source file's row: number, name, version and path; an SWF movie's also its frame size,
// length, frame rate and frame count, from its header.
SourceRow sourceRowCells(int row, const std::string& path, const SourceFacts& facts);

// The notes over a Status cell, which say why a conversion gave nothing.
inline constexpr std::string_view kNoSoundsNote =
    "The movie holds no event or stream sound that could be saved.";
inline constexpr std::string_view kCancelledNote =
    "Cancelled while this file was converting; the files it had written were removed.";
// The note over "Failure": the engine's reason as a sentence ("Cannot open the file: ...").
std::string failureNote(const std::string& reason);

// What a converted file's Status cell says: "3 Sound(s)", or "3 Sound(s), 1 skipped" when the
// movie held sounds no file was made of; and the note over it, which names each skipped sound
// and why (or says that the movie holds no sound at all), and the damaged stretches of the file
// that were passed over.
struct ConvertedStatus {
    std::string text;
    std::string note;
};
ConvertedStatus convertedStatus(const JobResult& result);

// A produced sound's row.
OutputRow soundRowCells(int row, const SoundElement& sound);

} // namespace tovarel
