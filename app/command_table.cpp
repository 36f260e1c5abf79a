// The main window's enabling rules.
#include "app/command_table.h"

namespace tovarel {

bool isCommandEnabled(CommandId id, const ListState& state) {
    switch (id) {
    case CommandId::Remove:
    case CommandId::ConvertSelectedToMp3:
    case CommandId::ConvertSelectedToWav: return state.sourceSelected > 0;
    case CommandId::RemoveAll:
    case CommandId::ConvertAllToMp3:
    case CommandId::ConvertAllToWav: return state.sourceRows > 0;
    case CommandId::PlaySource:
    case CommandId::SaveSoundtrackMp3:
    case CommandId::SaveSoundtrackWav:
    case CommandId::BrowseSourceFolder: return state.sourceSelected == 1;
    case CommandId::PlayOutput:
    case CommandId::SaveAs:
    case CommandId::BrowseOutputFolder: return state.outputSelected == 1;
    case CommandId::DeleteOutput: return state.outputSelected >= 1;
    default: return true; // Merge MP3, the help popup, Add Files and Add Folder
    }
}

bool isCommandCheckable(CommandId id) { return id == CommandId::KeepTiming || id == CommandId::ExportNames; }

} // namespace tovarel
