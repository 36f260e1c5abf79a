// The texts of the main window's list rows.
#include "app/list_cells.h"

#include "core/display_format.h"
#include "platform/path.h"

namespace tovarel {
namespace {

} // namespace

// Sets only the cells it knows: Status is never filled here, and for a non-SWF source the
// Dimension, Length, Rate and Frames cells are left untouched. Row numbers are 1-based, so row 0
// shows "1".
SourceRow sourceRowCells(int row, const std::string& path, const SourceFacts& facts) {
    SourceRow cells;
    cells[SourceColumn::Number] = std::to_string(row + 1);
    cells[SourceColumn::File] = std::string(platform::fileNamePart(path));
    cells[SourceColumn::Path] = path;
    cells[SourceColumn::Version] = std::to_string(facts.version);
    if (facts.kind != SourceKind::Swf)
        return cells; // an FLV header says only its version
    const SwfMovieInfo& movie = facts.movie;
    // formatLength takes whole frames and a whole frames-per-second figure, so both header values
    // are cast to 32-bit unsigned first; the Rate and Frames cells still print the header values
    // as they are.
    const auto rate = static_cast<std::uint32_t>(movie.frameRate);
    const auto frames = static_cast<std::uint32_t>(movie.frameCount);
    // Width and height are joined with " x ", so a 550 by 400 movie shows "550 x 400".
    cells[SourceColumn::Dimension] = std::to_string(movie.width) + " x " + std::to_string(movie.height);
    cells[SourceColumn::Length] = formatLength(frames, rate); // "--:--" for movies slower than a frame a second
    cells[SourceColumn::Rate] = std::to_string(movie.frameRate) + " Hz";
    cells[SourceColumn::Frames] = std::to_string(movie.frameCount);
    return cells;
}

// An empty reason gives a fixed sentence. Otherwise only an ASCII lowercase first letter is
// capitalised, and a full stop is added unless one ends the text: "cannot open the file: a.swf"
// becomes "Cannot open the file: a.swf.". front() and back() are reached only after the empty case
// has returned.
std::string failureNote(const std::string& reason) {
    if (reason.empty())
        return "The file could not be converted.";
    std::string note = reason;
    if (note.front() >= 'a' && note.front() <= 'z')
        note.front() = static_cast<char>(note.front() - 'a' + 'A');
    if (note.back() != '.')
        note += '.';
    return note;
}

// The note is built up line by line: the skipped sounds, or the no-sounds note; then the damaged
// summary; then the sound notes. A newline goes in only when the note already has text, so it
// never starts with one. With two skipped sounds the note opens "2 sounds could not be
// converted:", followed by one line per sound.
ConvertedStatus convertedStatus(const JobResult& result) {
    const std::vector<SkippedSound>& skipped = result.skipped;
    ConvertedStatus status{formatSoundCount(result.sounds.size()), {}};
    if (!skipped.empty()) {
        status.text += ", " + std::to_string(skipped.size()) + " skipped";
        status.note = skipped.size() == 1 ? "1 sound could not be converted:" : std::to_string(skipped.size()) + " sounds could not be converted:";
        for (const SkippedSound& sound : skipped)
            status.note += "\n" + describeSkipped(sound);
    } else if (result.sounds.empty()) {
        status.note = kNoSoundsNote;
    }
    if (!result.damaged.empty())
        status.note += (status.note.empty() ? "" : "\n") + failureNote(damagedSummary(result.damaged));
    for (const std::string& note : result.soundNotes())
        status.note += (status.note.empty() ? "" : "\n") + note;
    return status;
}

// The File cell shows just the file name when the sound was written, and the full path string
// unchanged when it was not.
OutputRow soundRowCells(int row, const SoundElement& sound) {
    OutputRow cells;
    cells[OutputColumn::Number] = std::to_string(row + 1);
    cells[OutputColumn::File] = sound.written ? std::string(platform::fileNamePart(sound.path)) : sound.path;
    cells[OutputColumn::Format] = std::string(captionOf(sound.fileType));
    cells[OutputColumn::Length] = formatLength(sound.sampleCount, sound.sampleRate);
    cells[OutputColumn::Bits] = std::to_string(sound.bitsPerSample);
    cells[OutputColumn::Frequency] = formatKilohertz(sound.sampleRate);
    cells[OutputColumn::Channels] = std::string(formatChannels(sound.channels));
    cells[OutputColumn::Path] = sound.path;
    return cells;
}

} // namespace tovarel
