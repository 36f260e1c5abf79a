// The Merge MP3 window.
#include "tools/merge_mp3_dialog.h"

#include "ui/qt_text.h"
#include "tools/wait_cursor.h"
#include "core/file_merge.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tools/dialogs.h"
#include "tools/merge_rows.h"
#include "tools/shell.h"
#include "tools/sound_preview_window.h"
#include "ui/body_drag.h"
#include "ui/sortable_list_view.h"

#include <QPushButton>
#include <array>
#include <cmath>

namespace tovarel {
namespace {

// The window is laid out in dialog units of an 8-point dialog font: 1.5 pixels across, 1.625 down.
constexpr double kPixelsPerUnitX = 1.5;
constexpr double kPixelsPerUnitY = 1.625;
constexpr int kTextPixels = 11;

// Each of the four values is scaled and rounded on its own, so the list at x 7, width 316 starts
// at pixel 11 (10.5 rounded away from zero) and is 474 pixels wide.
QRect fromDialogUnits(int x, int y, int width, int height) {
    const auto px = [](double units, double factor) { return static_cast<int>(std::lround(units * factor)); };
    return {px(x, kPixelsPerUnitX), px(y, kPixelsPerUnitY), px(width, kPixelsPerUnitX), px(height, kPixelsPerUnitY)};
}

// One row of kButtons: `id` also names the button's object ("button" and the number), which is how
// button() finds it again.
struct DialogButton {
    MergeButton id;
    const char* caption;
    int x, y, width, height; // dialog units
};
// The only place buttons are made: an id missing here makes button() return null, and the update
// functions would then call setEnabled on null.
constexpr std::array kButtons = {
    DialogButton{MergeButton::Merge, "&Merge", 330, 7, 52, 14},
    DialogButton{MergeButton::PlayMp3, "&Play MP3", 330, 33, 52, 14},
    DialogButton{MergeButton::Up, "&Up", 330, 60, 52, 14},
    DialogButton{MergeButton::Down, "&Down", 330, 76, 52, 14},
    DialogButton{MergeButton::Remove, "&Remove", 330, 102, 52, 14},
    DialogButton{MergeButton::RemoveAll, "R&emove All", 330, 118, 52, 14},
    DialogButton{MergeButton::Help, "&Help", 330, 153, 52, 14},
    DialogButton{MergeButton::AddMp3, "&Add MP3", 330, 187, 52, 14},
    DialogButton{MergeButton::AddAllMp3, "Add A&ll MP3", 330, 203, 52, 14},
    DialogButton{MergeButton::PlaySource, "Play &SWF/FLV", 330, 219, 52, 14},
    DialogButton{MergeButton::Close, "&Close", 330, 253, 52, 14},
};

// No value types: every heading sorts its column as text.
constexpr std::array kMp3Columns = {
    ListColumn{"No.", 35},
    ListColumn{"MP3 File", 120},
    ListColumn{"Time", 70},
    ListColumn{"Rate", 65, Qt::AlignRight},
    ListColumn{"Type", 60},
    ListColumn{"Bits", 40, Qt::AlignRight},
    ListColumn{"Path", 200},
};
// Each column enum must have one heading per value, so that a MergeColumn indexes its own heading;
// a new enum value without a heading stops the build here.
static_assert(kMp3Columns.size() == static_cast<std::size_t>(MergeColumn::Count));
constexpr std::array kSourceColumns = {
    ListColumn{"No.", 35, Qt::AlignRight},
    ListColumn{"SWF/FLV File", 120},
    ListColumn{"Sounds", 80},
    ListColumn{"Path", 230},
};
static_assert(kSourceColumns.size() == static_cast<std::size_t>(MergeSourceColumn::Count));

} // namespace

// Source rows keep the order of `sources` and carry their SourceFile as the row's record, which
// addMp3 and playSource read back.
MergeMp3Dialog::MergeMp3Dialog(QWidget* owner, Dialogs& dialogs, std::vector<const SourceFile*> sources, std::function<void()> showHelp)
    : QDialog(owner), dialogs_(dialogs), sources_(std::move(sources)), showHelp_(std::move(showHelp)) {
    setWindowTitle(tr("Merge MP3"));
    // Modal to its owner only, so that the help it opens can be read beside it.
    setWindowModality(Qt::WindowModal);
    // Every child control takes this font, so text sizes match the dialog-unit layout.
    QFont dialogFont = font();
    dialogFont.setPixelSize(kTextPixels);
    setFont(dialogFont);
    // 389 by 274 units is 584 by 445 pixels (583.5 and 445.25 rounded).
    setFixedSize(fromDialogUnits(0, 0, 389, 274).size());
    enableBodyDrag(this);
    // The lists and buttons must exist before rows are appended and the buttons are enabled below.
    buildControls();
    for (std::size_t i = 0; i < sources_.size(); ++i)
        sourcePane_->appendRow(toQStringList(mergeSourceCells(static_cast<int>(i), *sources_[i]).texts()), sources_[i]);
    // The MP3 list starts empty, so every list button starts off; Add All MP3 is on only when
    // there is a source row.
    updateListButtons();
    updateSourceButtons();
}

void MergeMp3Dialog::buildControls() {
    // The MP3 list ends at unit 184, just above the source pane at 187.
    mp3List_ = makeSortableList(this, kMp3Columns, fromDialogUnits(7, 7, 316, 177), QAbstractItemView::ExtendedSelection);
    sourcePane_ = makeSortableList(this, kSourceColumns, fromDialogUnits(7, 187, 316, 81), QAbstractItemView::ExtendedSelection);
    connect(mp3List_, &QTreeWidget::itemSelectionChanged, this, &MergeMp3Dialog::updateListButtons);
    connect(sourcePane_, &QTreeWidget::itemSelectionChanged, this, &MergeMp3Dialog::updateSourceButtons);
    // Commands run once the click that chose them has been handled (queued): a command that shows a
    // window or pumps events must not delete what is still handling that click.
    connect(mp3List_, &QTreeWidget::itemDoubleClicked, this, &MergeMp3Dialog::playMp3, Qt::QueuedConnection);
    connect(sourcePane_, &QTreeWidget::itemDoubleClicked, this, &MergeMp3Dialog::playSource, Qt::QueuedConnection);
    // The list that was sorted shows its positions again.
    connect(mp3List_, &SortableListView::sorted, this, [this] { mp3List_->renumber(); });
    connect(sourcePane_, &SortableListView::sorted, this, [this] { sourcePane_->renumber(); });
    for (const DialogButton& place : kButtons) {
        auto* button = new QPushButton(tr(place.caption), this);
        button->setGeometry(fromDialogUnits(place.x, place.y, place.width, place.height));
        button->setAutoDefault(false); // Enter starts nothing
        // For example "button1029" for Merge, from the enum's value.
        button->setObjectName(QString("button%1").arg(static_cast<int>(place.id)));
        connect(button, &QPushButton::clicked, this, [this, id = place.id] { runButton(id); }, Qt::QueuedConnection);
    }
}

// Searches the window's children by object name; null for an id that kButtons does not create.
QPushButton* MergeMp3Dialog::button(MergeButton id) const {
    return findChild<QPushButton*>(QString("button%1").arg(static_cast<int>(id)));
}

void MergeMp3Dialog::runButton(MergeButton id) {
    switch (id) {
    case MergeButton::Merge: merge(); break;
    case MergeButton::PlayMp3: playMp3(); break;
    case MergeButton::Up: moveUp(); break;
    case MergeButton::Down: moveDown(); break;
    case MergeButton::Remove: removeSelected(); break;
    case MergeButton::RemoveAll: removeAll(); break;
    case MergeButton::Help: showHelp_(); break;
    case MergeButton::AddMp3: addMp3(false); break;
    case MergeButton::AddAllMp3: addMp3(true); break;
    case MergeButton::PlaySource: playSource(); break;
    case MergeButton::Close: reject(); break;
    }
}

// For example three rows with none selected: Merge and Remove All on, the others off.
void MergeMp3Dialog::updateListButtons() {
    const MergeListButtons state = mergeListButtons(mp3List_->rowCount(), static_cast<int>(mp3List_->selectedRows().size()));
    button(MergeButton::Merge)->setEnabled(state.merge);
    button(MergeButton::PlayMp3)->setEnabled(state.playMp3);
    button(MergeButton::Up)->setEnabled(state.up);
    button(MergeButton::Down)->setEnabled(state.down);
    button(MergeButton::Remove)->setEnabled(state.remove);
    button(MergeButton::RemoveAll)->setEnabled(state.removeAll);
}

void MergeMp3Dialog::updateSourceButtons() {
    const bool selection = !sourcePane_->selectedRows().isEmpty();
    button(MergeButton::AddMp3)->setEnabled(selection);
    button(MergeButton::PlaySource)->setEnabled(selection);
    button(MergeButton::AddAllMp3)->setEnabled(sourcePane_->rowCount() > 0);
}

// In the order shown, after any sorting and moves, which is the order the files are joined in.
std::vector<const SoundElement*> MergeMp3Dialog::listedSounds() const {
    std::vector<const SoundElement*> sounds;
    for (int row = 0; row < mp3List_->rowCount(); ++row)
        sounds.push_back(mp3List_->record<const SoundElement>(row));
    return sounds;
}

// With `allSources` every source row is used, not only the selected ones.
void MergeMp3Dialog::addMp3(bool allSources) {
    WaitCursor wait;
    QList<int> rows = sourcePane_->selectedRows();
    if (allSources) {
        rows.clear();
        for (int row = 0; row < sourcePane_->rowCount(); ++row)
            rows << row;
    }
    int added = 0;
    for (const int row : rows) {
        const SourceFile* file = sourcePane_->record<const SourceFile>(row);
        for (const SoundElement* sound : producedMp3Files(*file)) {
            // The number comes from the row count before the append, so with two rows the new one
            // shows "3".
            mp3List_->appendRow(toQStringList(mergeRowCells(mp3List_->rowCount(), *sound).texts()), sound);
            ++added;
        }
    }
    updateListButtons();
    if (added == 0)
        dialogs_.information(this, tr("There are no MP3 files to add."));
    else
        mp3List_->setFocus();
}

void MergeMp3Dialog::moveUp() {
    const QList<int> selected = mp3List_->selectedRows();
    // planMoveUp and planMoveDown expect the rows in ascending order.
    applyMove(planMoveUp(std::vector<int>(selected.begin(), selected.end())));
}

void MergeMp3Dialog::moveDown() {
    const QList<int> selected = mp3List_->selectedRows();
    applyMove(planMoveDown(std::vector<int>(selected.begin(), selected.end()), mp3List_->rowCount()));
}

// The swaps must run in the planned order or the block tears apart; renumbering from the first
// changed row keeps the No. column counting from 1.
void MergeMp3Dialog::applyMove(const std::optional<RowMove>& move) {
    if (!move)
        return;
    for (const auto& [from, to] : move->swaps)
        mp3List_->swapRows(from, to);
    mp3List_->renumber(move->renumberFrom);
    mp3List_->scrollToItem(mp3List_->topLevelItem(move->scrollTo));
    mp3List_->setFocus();
}

void MergeMp3Dialog::removeSelected() {
    const QList<int> selected = mp3List_->selectedRows();
    if (selected.isEmpty())
        return;
    // Deleting from the last row back keeps the indices still to be deleted valid: deleting row 1
    // first would turn row 3 into row 2.
    for (auto row = selected.rbegin(); row != selected.rend(); ++row)
        mp3List_->deleteRow(*row);
    // Rows before the first removed one keep their numbers.
    mp3List_->renumber(selected.front());
    updateListButtons();
}

void MergeMp3Dialog::removeAll() {
    mp3List_->deleteAllRows();
    updateListButtons();
}

void MergeMp3Dialog::playMp3() {
    const QList<int> selected = mp3List_->selectedRows();
    if (selected.isEmpty())
        return;
    // Only the first selected row is played, from its Path cell.
    playSound(this, mp3List_->cellText(selected.front(), MergeColumn::Path));
}

void MergeMp3Dialog::playSource() {
    const QList<int> selected = sourcePane_->selectedRows();
    if (selected.isEmpty())
        return;
    const SourceFile* file = sourcePane_->record<const SourceFile>(selected.front());
    // Tells the user through a warning when no program could open the movie.
    openDocumentOrSay(dialogs_, this, QString::fromStdString(file->path));
}

// Each check below ends the command early: fewer than two files, a missing file, declined
// mismatched parameters, a cancelled save prompt, a target from the list, or a failed merge.
void MergeMp3Dialog::merge() {
    const std::vector<const SoundElement*> sounds = listedSounds();
    if (sounds.size() < 2)
        return;
    for (const SoundElement* sound : sounds) {
        if (!platform::fileExists(sound->path)) {
            dialogs_.warning(this, tr("File '%1' doesn't exist.").arg(QString::fromStdString(sound->path)));
            return;
        }
    }
    // The Help button opens the help and then asks again; only No stops the merge.
    if (encodingParametersDiffer(sounds) &&
        !dialogs_.questionWithHelp(
            this,
            tr("Some of the MP3 files you are going to merge have different encoding parameters (e.g. sample rate, channels or "
               "bitrate), which can cause playback problems in the merged MP3.\n\nWe strongly recommend removing the "
               "differently encoded MP3 files, or converting them to the same encoding before merging.\n\nDo you want to "
               "ignore this message and continue?"),
            showHelp_))
        return;
    // The first row's path is proposed, so the prompt opens in that file's folder.
    const auto chosen = dialogs_.saveMergedMp3(this, mp3List_->cellText(0, MergeColumn::Path));
    if (!chosen)
        return;
    const std::string target = chosen->toStdString();
    const QString targetName = toQString(platform::fileNamePart(target));
    // A file of the list as the target would be read while it is being replaced.
    for (const SoundElement* sound : sounds) {
        // Compared as files, not as text, so another spelling of the same path is caught too.
        if (platform::isSameFile(target, sound->path)) {
            dialogs_.warning(this, tr("Invalid file name. '%1' is already in the MP3 list.").arg(targetName));
            return;
        }
    }
    std::vector<std::string> inputs;
    for (const SoundElement* sound : sounds)
        inputs.push_back(sound->path);
    bool merged = false;
    {
        // The wait cursor ends before the result is shown.
        WaitCursor wait;
        merged = mergeFiles(inputs, target);
    }
    if (!merged) {
        dialogs_.warning(this, tr("Failed to merge the MP3 files into a single one. The disk may be full, or some MP3 files may no longer exist."));
        return;
    }
    // `%2` appears twice and both take the target's name.
    if (dialogs_.offer(this, tr("Successfully merged %1 MP3 files into '%2'.\n\nDo you want to play '%2'?").arg(sounds.size()).arg(targetName))) {
        playSound(this, *chosen);
    }
}

} // namespace tovarel
