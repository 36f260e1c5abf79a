// The main window's commands as data: their ids, where they appear, and when menu entries are
// enabled. One loop builds the menus from these tables; one function applies the rules.
#pragma once

#include "core/output_format.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tovarel {

enum class CommandId : int {
    Separator = 0, // in popup tables: a separator line
    AddFiles = 1000,
    AddFolder = 1003,
    Remove = 1004,
    RemoveAll = 1005,
    PlayOutput = 1006,
    Minimize = 1008,
    HelpButton = 1009,
    ConvertSelectedToMp3 = 1010,
    ConvertAllToMp3 = 1012,
    SaveAs = 1018,
    About = 1021,
    Close = 1023,
    DeleteOutput = 1026,
    ConvertAllToWav = 1027,
    MergeMp3 = 1029,
    PlaySource = 32771,
    BrowseOutputFolder = 32777,
    BrowseSourceFolder = 32778,
    TellAFriend = 32782,
    FeedbackAndSupport = 32783,
    Homepage = 32784,
    CheckLatestVersion = 32785,
    ConvertSelectedToWav = 32793,
    KeepTiming = 32794, // a setting: checked or not
    SaveSoundtrackMp3 = 32795,
    SaveSoundtrackWav = 32796,
    ExportNames = 32797, // a setting: checked or not
    Gapless = 32798,          // a setting: checked or not
    WriteTags = 32799,        // a setting: checked or not
    LosslessAsFlac = 32800,   // a setting: checked or not
    KeepNativeCodecs = 32801, // a setting: checked or not
    HelpTopics = 57670,
};

// A popup entry: the command and its text as stored ("&" marks the access key, "\t" the shortcut).
struct MenuEntry {
    CommandId id;
    std::string_view text;
};

inline constexpr MenuEntry kSeparator{CommandId::Separator, ""};

inline constexpr std::array kSourcePopup = {
    MenuEntry{CommandId::PlaySource, "&Play"},
    MenuEntry{CommandId::Remove, "&Remove\tDel"},
    MenuEntry{CommandId::RemoveAll, "Remove Al&l"},
    kSeparator,
    MenuEntry{CommandId::ConvertSelectedToMp3, "&Convert to MP3"},
    MenuEntry{CommandId::ConvertSelectedToWav, "Co&nvert to WAV"},
    MenuEntry{CommandId::ConvertAllToMp3, "Con&vert All to MP3"},
    MenuEntry{CommandId::ConvertAllToWav, "Conver&t All to WAV"},
    MenuEntry{CommandId::KeepTiming, "&Keep Timing"},
    MenuEntry{CommandId::ExportNames, "Use &Export Names"},
    MenuEntry{CommandId::Gapless, "&Gapless"},
    MenuEntry{CommandId::WriteTags, "Wr&ite Tags"},
    MenuEntry{CommandId::LosslessAsFlac, "L&ossless as FLAC"},
    MenuEntry{CommandId::KeepNativeCodecs, "Keep Native Co&decs"},
    kSeparator,
    MenuEntry{CommandId::SaveSoundtrackMp3, "Save &Soundtrack as MP3"},
    MenuEntry{CommandId::SaveSoundtrackWav, "Save Soundtrack as &WAV"},
    kSeparator,
    MenuEntry{CommandId::AddFiles, "&Add Files...\tCtrl+O"},
    MenuEntry{CommandId::AddFolder, "Add &Folder..."},
    kSeparator,
    MenuEntry{CommandId::BrowseSourceFolder, "&Browse Folder..."},
};

inline constexpr std::array kOutputPopup = {
    MenuEntry{CommandId::PlayOutput, "&Play"},
    MenuEntry{CommandId::DeleteOutput, "&Delete\tShift+Del"},
    MenuEntry{CommandId::SaveAs, "Save &As...\tCtrl+S"},
    MenuEntry{CommandId::BrowseOutputFolder, "Browse &Folder..."},
    kSeparator,
    MenuEntry{CommandId::MergeMp3, "&Merge MP3..."},
};

inline constexpr std::array kHelpPopup = {
    MenuEntry{CommandId::HelpTopics, "&Help Topics\tF1"},
    kSeparator,
    MenuEntry{CommandId::TellAFriend, "&Tell A Friend"},
    MenuEntry{CommandId::FeedbackAndSupport, "&Feedback and Support"},
    MenuEntry{CommandId::Homepage, "Home&page"},
    MenuEntry{CommandId::CheckLatestVersion, "&Check Latest Version"},
    kSeparator,
    MenuEntry{CommandId::About, "&About"},
};

// The keys that reach a command whichever control has the focus, whatever the enabling rules.
struct Accelerator {
    std::string_view keys; // in the form QKeySequence reads
    CommandId id;
};
inline constexpr std::array kAccelerators = {
    Accelerator{"Ctrl+O", CommandId::AddFiles},
    Accelerator{"Ctrl+S", CommandId::SaveAs},
    Accelerator{"Del", CommandId::Remove},
    Accelerator{"Shift+Del", CommandId::DeleteOutput},
    Accelerator{"F1", CommandId::HelpTopics},
};

// A command button of the main window: caption, tooltip, place (x, y, width, height in pixels).
struct ButtonPlace {
    CommandId id;
    std::string_view caption;
    std::string_view tooltip;
    int x, y, width, height;
    std::string_view picture = {}; // built-in picture of a caption button
};
inline constexpr std::array kCommandButtons = {
    ButtonPlace{CommandId::AddFiles, "&Add Files", "Add SWF/FLV files", 15, 59, 109, 27},
    ButtonPlace{CommandId::AddFolder, "Add &Folder", "Search a folder for SWF/FLV files and add them", 15, 104, 109, 27},
    ButtonPlace{CommandId::RemoveAll, "&Remove All", "Remove all files", 15, 150, 109, 27},
    ButtonPlace{CommandId::ConvertAllToMp3, "Convert to &MP3", "Convert all files to MP3", 15, 195, 109, 27},
    ButtonPlace{CommandId::ConvertAllToWav, "Convert to &WAV", "Convert all files to WAV", 15, 241, 109, 27},
    ButtonPlace{CommandId::MergeMp3, "Mer&ge MP3", "Merge several converted MP3 files into a single one", 15, 286, 109, 27},
};
inline constexpr std::array kWindowButtons = {
    ButtonPlace{CommandId::HelpButton, "", "Help", 545, 5, 21, 21, ":/artwork/caption-help.svg"},
    ButtonPlace{CommandId::Minimize, "", "Minimize", 569, 5, 21, 21, ":/artwork/caption-minimize.svg"},
    ButtonPlace{CommandId::Close, "", "Close", 593, 5, 21, 21, ":/artwork/caption-close.svg"},
};
inline constexpr ButtonPlace kHomepageButton{CommandId::Homepage, "quenvia.example", "Visit Tovarel Homepage", 14, 497, 113, 20};

// The faces of the command buttons and the window's background picture.
inline constexpr std::string_view kButtonFace = ":/artwork/button-normal.svg";
inline constexpr std::string_view kButtonFaceHover = ":/artwork/button-hover.svg";
inline constexpr std::string_view kBackgroundPicture = ":/artwork/background.svg";

// The picture beside a command wherever it stands in a popup (16 × 15).
struct CommandPicture {
    CommandId id;
    std::string_view picture;
};
inline constexpr std::array kCommandPictures = {
    CommandPicture{CommandId::PlaySource, ":/artwork/menu/play-source.svg"},
    CommandPicture{CommandId::Remove, ":/artwork/menu/remove.svg"},
    CommandPicture{CommandId::AddFiles, ":/artwork/menu/add-files.svg"},
    CommandPicture{CommandId::ConvertSelectedToMp3, ":/artwork/menu/convert-mp3.svg"},
    CommandPicture{CommandId::ConvertAllToMp3, ":/artwork/menu/convert-all-mp3.svg"},
    CommandPicture{CommandId::PlayOutput, ":/artwork/menu/play-output.svg"},
    CommandPicture{CommandId::DeleteOutput, ":/artwork/menu/delete.svg"},
    CommandPicture{CommandId::SaveAs, ":/artwork/menu/save-as.svg"},
    CommandPicture{CommandId::HelpTopics, ":/artwork/menu/help-topics.svg"},
    CommandPicture{CommandId::Homepage, ":/artwork/menu/homepage.svg"},
    CommandPicture{CommandId::TellAFriend, ":/artwork/menu/tell-a-friend.svg"},
    CommandPicture{CommandId::FeedbackAndSupport, ":/artwork/menu/feedback.svg"},
    CommandPicture{CommandId::CheckLatestVersion, ":/artwork/menu/check-version.svg"},
    CommandPicture{CommandId::About, ":/artwork/menu/about.svg"},
};

inline constexpr int kMainWindowWidth = 627;
inline constexpr int kMainWindowHeight = 525;

// What the enabling rules look at.
struct ListState {
    int sourceRows = 0;
    int sourceSelected = 0; // the source list selects at most one row
    int outputSelected = 0;
};

// Whether a popup entry is enabled in this state (buttons and accelerators always are).
bool isCommandEnabled(CommandId id, const ListState& state);
// Whether a popup entry is a setting, shown with a check mark when on.
bool isCommandCheckable(CommandId id);

// The settings that decide what the conversion commands write.
struct OutputChoices {
    bool gapless = false;
    bool tags = false;
    bool flac = false;   // Lossless as FLAC: the WAV commands write FLAC
    bool native = false; // Keep Native Codecs: the MP3 conversions keep each sound's codec

    bool operator==(const OutputChoices&) const = default;
};

// What a command writes: a conversion to MP3 (`mp3`) or to WAV, or a soundtrack (a mix, which has
// no codec of its own to keep).
OutputOptions outputOptionsFor(bool mp3, bool soundtrack, const OutputChoices& choices);

// A popup entry's or button's text and tooltip as the choices make them: with Lossless as FLAC
// the WAV commands say FLAC, with Keep Native Codecs the MP3 conversions say what they keep.
struct CommandTexts {
    std::string_view text;
    std::string_view tooltip;
};
CommandTexts popupTexts(const MenuEntry& entry, const OutputChoices& choices);
CommandTexts buttonTexts(const ButtonPlace& place, const OutputChoices& choices);

} // namespace tovarel
