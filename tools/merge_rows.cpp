// What the Merge MP3 window shows and decides.
#include "tools/merge_rows.h"

#include "core/display_format.h"
#include "platform/path.h"

namespace tovarel {

RowCells<MergeColumn> mergeRowCells(int row, const SoundElement& sound) {
    RowCells<MergeColumn> cells;
    // Numbers count from 1: row 0 shows "1".
    cells[MergeColumn::Number] = std::to_string(row + 1);
    cells[MergeColumn::File] = std::string(platform::fileNamePart(sound.path));
    cells[MergeColumn::Time] = formatHoursMinutesSeconds(sound.sampleCount, sound.sampleRate);
    cells[MergeColumn::Rate] = formatKilohertz(sound.sampleRate);
    cells[MergeColumn::Type] = std::string(formatChannels(sound.channels));
    cells[MergeColumn::Bits] = std::to_string(sound.bitsPerSample);
    cells[MergeColumn::Path] = sound.path;
    return cells;
}

RowCells<MergeSourceColumn> mergeSourceCells(int row, const SourceFile& file) {
    RowCells<MergeSourceColumn> cells;
    cells[MergeSourceColumn::Number] = std::to_string(row + 1);
    cells[MergeSourceColumn::File] = std::string(platform::fileNamePart(file.path));
    cells[MergeSourceColumn::Sounds] = formatSoundCount(file.sounds.size());
    cells[MergeSourceColumn::Path] = file.path;
    return cells;
}

// Keeps the order of `file.sounds`; the pointers stay valid only while that vector is unchanged.
std::vector<const SoundElement*> producedMp3Files(const SourceFile& file) {
    std::vector<const SoundElement*> files;
    for (const SoundElement& sound : file.sounds) {
        if (sound.written != 0 && sound.isMp3 == 1)
            files.push_back(&sound);
    }
    return files;
}

// For example one row that is selected: Merge is off and every other button is on.
MergeListButtons mergeListButtons(int rows, int selectedRows) {
    const bool selection = selectedRows > 0;
    return {.merge = rows > 1, .playMp3 = selection, .up = selection, .down = selection, .remove = selection, .removeAll = rows > 0};
}

// Selected {2,3} swaps (2,1) and then (3,2), so rows A B C D become A C D B; renumbering and
// scrolling start at row 1.
std::optional<RowMove> planMoveUp(const std::vector<int>& selected) {
    if (selected.empty() || selected.front() == 0)
        return std::nullopt;
    RowMove move;
    for (const int row : selected)
        move.swaps.emplace_back(row, row - 1);
    move.renumberFrom = selected.front() - 1;
    move.scrollTo = selected.front() - 1;
    return move;
}

// Swaps run from the bottom up: {2,3} of five rows swaps (3,4) and then (2,3), so A B C D E
// becomes A B E C D; renumbering starts at 2 and row 4 is scrolled into view.
std::optional<RowMove> planMoveDown(const std::vector<int>& selected, int rowCount) {
    if (selected.empty() || selected.back() >= rowCount - 1)
        return std::nullopt;
    RowMove move;
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        move.swaps.emplace_back(*row, *row + 1);
    move.renumberFrom = selected.front();
    move.scrollTo = selected.back() + 1;
    return move;
}

// Every file is compared with the first, and the bitrate is not compared; fewer than two files
// give false.
bool encodingParametersDiffer(const std::vector<const SoundElement*>& sounds) {
    for (std::size_t i = 1; i < sounds.size(); ++i) {
        const SoundElement& first = *sounds.front();
        const SoundElement& other = *sounds[i];
        if (other.sampleRate != first.sampleRate || other.bitsPerSample != first.bitsPerSample || other.channels != first.channels)
            return true;
    }
    return false;
}

} // namespace tovarel
