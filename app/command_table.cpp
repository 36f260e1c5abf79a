// The main window's enabling rules.
#include "app/command_table.h"

namespace tovarel {

// The selection counts decide most rules. For example, with three output rows selected, Delete is
// enabled but Play, Save As and Browse Folder are not, because they need exactly one row.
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
    // This branch also enables the checkable settings and any id that is not listed above.
    default: return true; // Merge MP3, the help popup, Add Files and Add Folder
    }
}

bool isCommandCheckable(CommandId id) {
    switch (id) {
    case CommandId::KeepTiming:
    case CommandId::ExportNames:
    case CommandId::Gapless:
    case CommandId::WriteTags:
    case CommandId::LosslessAsFlac:
    case CommandId::KeepNativeCodecs: return true;
    default: return false;
    }
}

// For example, mp3 with soundtrack and native set gives Mp3, because a mix has no codec to keep. A
// WAV command with flac set gives Flac. Gapless is passed through in every case, and tags are
// always off for a soundtrack.
OutputOptions outputOptionsFor(bool mp3, bool soundtrack, const OutputChoices& choices) {
    OutputOptions output;
    if (mp3)
        output.format = choices.native && !soundtrack ? OutputFormat::Native : OutputFormat::Mp3;
    else
        output.format = choices.flac ? OutputFormat::Flac : OutputFormat::Wav;
    output.gapless = choices.gapless;
    output.tags = choices.tags && !soundtrack;
    return output;
}

namespace {

// The texts a choice gives a command instead of its own.
enum class Choice { Flac, Native };
struct TextVariant {
    CommandId id;
    bool button; // the command button's texts, or the popup entry's
    Choice when;
    CommandTexts texts;
};
// Each pair of id and button appears once, under a single choice, so at most one variant can match
// and the order of entries does not matter. Popup variants leave the tooltip empty because popups
// show none.
constexpr std::array kTextVariants = {
    TextVariant{CommandId::ConvertSelectedToWav, false, Choice::Flac, {"Co&nvert to FLAC", ""}},
    TextVariant{CommandId::ConvertAllToWav, false, Choice::Flac, {"Conver&t All to FLAC", ""}},
    TextVariant{CommandId::SaveSoundtrackWav, false, Choice::Flac, {"Save So&undtrack as FLAC", ""}},
    TextVariant{CommandId::ConvertAllToWav, true, Choice::Flac, {"Convert to FLA&C", "Convert all files to FLAC"}},
    TextVariant{CommandId::ConvertSelectedToMp3, false, Choice::Native, {"&Convert Keeping Codecs", ""}},
    TextVariant{CommandId::ConvertAllToMp3, false, Choice::Native, {"Con&vert All Keeping Codecs", ""}},
    TextVariant{CommandId::ConvertAllToMp3, true, Choice::Native,
                {"Convert &Native", "Convert all files, each sound kept in the codec it is stored in"}},
};

// For example, ConvertAllToWav as a button with flac on returns "Convert to FLA&C" and its
// tooltip. With flac off no variant matches, it returns nullopt, and the caller falls back to the
// table's own text.
std::optional<CommandTexts> variantOf(CommandId id, bool button, const OutputChoices& choices) {
    for (const TextVariant& variant : kTextVariants) {
        const bool chosen = variant.when == Choice::Flac ? choices.flac : choices.native;
        if (variant.id == id && variant.button == button && chosen)
            return variant.texts;
    }
    return std::nullopt;
}

} // namespace

// When no variant applies, the entry keeps its stored text and gets an empty tooltip.
CommandTexts popupTexts(const MenuEntry& entry, const OutputChoices& choices) {
    return variantOf(entry.id, false, choices).value_or(CommandTexts{entry.text, {}});
}

// When no variant applies, the button keeps its caption and tooltip from kCommandButtons.
CommandTexts buttonTexts(const ButtonPlace& place, const OutputChoices& choices) {
    return variantOf(place.id, true, choices).value_or(CommandTexts{place.caption, place.tooltip});
}

} // namespace tovarel
