// The Merge MP3 window: produced MP3 files picked from the converted source files, put in order
// and joined into one new file. What it shows and decides is in merge_rows.h; this is the window.
#pragma once

#include "core/source_file.h"
#include "tools/merge_rows.h"

#include <QDialog>
#include <functional>
#include <optional>
#include <vector>

class QPushButton;

namespace tovarel {

class Dialogs;
class SortableListView;

// The window's buttons, by their command ids.
enum class MergeButton : int {
    Close = 2,
    AddMp3 = 1037,
    AddAllMp3 = 1038,
    Merge = 1029,
    Up = 1031,
    Down = 1032,
    Remove = 1033,
    RemoveAll = 1034,
    PlayMp3 = 1039,
    PlaySource = 1040,
    Help = 57670,
};

class MergeMp3Dialog final : public QDialog {
    Q_OBJECT

public:
    // `sources` (not owned) must outlive the window; `showHelp` opens the program's help.
    MergeMp3Dialog(QWidget* owner, Dialogs& dialogs, std::vector<const SourceFile*> sources, std::function<void()> showHelp);

    // The commands of the buttons.
    void addMp3(bool allSources);
    void moveUp();
    void moveDown();
    void removeSelected();
    void removeAll();
    void playMp3();
    void playSource();
    void merge();

    SortableListView* mp3List() const { return mp3List_; }
    SortableListView* sourcePane() const { return sourcePane_; }
    QPushButton* button(MergeButton id) const;

private:
    void buildControls();
    void runButton(MergeButton id);
    void updateListButtons();
    void updateSourceButtons();
    void applyMove(const std::optional<RowMove>& move);
    std::vector<const SoundElement*> listedSounds() const;

    Dialogs& dialogs_;
    std::vector<const SourceFile*> sources_;
    std::function<void()> showHelp_;
    SortableListView* mp3List_ = nullptr;
    SortableListView* sourcePane_ = nullptr;
};

} // namespace tovarel
