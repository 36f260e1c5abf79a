// What the Merge MP3 window shows and decides, without the window: row texts, which files can be
// added, the enabling of its buttons, how rows move, and the check of encoding parameters.
#pragma once

#include "core/sound_element.h"
#include "core/source_file.h"
#include "ui/row_cells.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovarel {

enum class MergeColumn : int { Number, File, Time, Rate, Type, Bits, Path, Count };
enum class MergeSourceColumn : int { Number, File, Sounds, Path, Count };

// An MP3 file's row in the list of files to join.
RowCells<MergeColumn> mergeRowCells(int row, const SoundElement& sound);
// A source file's row in the pane the MP3 files are picked from.
RowCells<MergeSourceColumn> mergeSourceCells(int row, const SourceFile& file);

// The MP3 files a conversion of `file` wrote, in order (WAV files and sounds without a file are
// left out).
std::vector<const SoundElement*> producedMp3Files(const SourceFile& file);

// The buttons that follow the MP3 list: Merge needs two rows, Remove All one, the others a selection.
struct MergeListButtons {
    bool merge = false;
    bool playMp3 = false;
    bool up = false;
    bool down = false;
    bool remove = false;
    bool removeAll = false;

    bool operator==(const MergeListButtons&) const = default;
};
MergeListButtons mergeListButtons(int rows, int selectedRows);

// A move of the selected rows by one place: the row swaps in order, the first row whose number
// changes, and the row to scroll into view.
struct RowMove {
    std::vector<std::pair<int, int>> swaps;
    int renumberFrom = 0;
    int scrollTo = 0;
};
// `selected` in ascending order. None when nothing is selected or the block is at the edge.
std::optional<RowMove> planMoveUp(const std::vector<int>& selected);
std::optional<RowMove> planMoveDown(const std::vector<int>& selected, int rowCount);

// True when some file differs from the first in sample rate, sample size or channels.
bool encodingParametersDiffer(const std::vector<const SoundElement*>& sounds);

} // namespace tovarel
