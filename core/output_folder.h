// The rule that picks the folder a source file's sounds are written to.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tovarel {

// Sub-folders of the documents folder (or of the program's folder) used when the folder of the
// source file cannot be written.
inline constexpr std::string_view kSwfOutputFolderName = "SWF_MP3_Files";
inline constexpr std::string_view kFlvOutputFolderName = "FLV_MP3_Files";

// Gives the first free output name for a base path (the container's naming pattern, ".mp3").
using FirstFreeName = std::function<std::string(const std::string& base)>;

// True when a new file can be created under the first free name of `base` (the file is removed).
bool canCreateOutputAt(const std::string& base, const FirstFreeName& firstFreeName);

// Where a source's outputs go, in general: the file case above, and a packed collection's member,
// whose outputs go into folders named after the archive and the member's own folders.
struct OutputPlaceRequest {
    std::string name;         // the source's file name (its extension is dropped)
    std::string besideFolder; // where the outputs go by default: the source's folder, or the archive's
    std::string innerFolder;  // folders below the chosen one, made when missing ("pack/games")
    std::string outputFolder; // a folder the user named instead (made when missing); empty: the default
};

// The base path for the outputs `request` describes: in `outputFolder` when it is given (none when
// it cannot be made or takes no new file), else in the folder beside the source when a new file
// can be created there, else in `subFolder` of the documents folder, else of the program's folder
// (the last candidate when none takes a file). `innerFolder` follows the folder chosen.
std::optional<std::string> placeOutputs(const OutputPlaceRequest& request, std::string_view subFolder,
                                        const FirstFreeName& firstFreeName);

} // namespace tovarel
