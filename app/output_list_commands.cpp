// The output list: the sounds produced from the selected source file, and what the user does with
// them (play, save under another name, delete, show in the file manager).
#include "tools/dialogs.h"
#include "app/list_cells.h"
#include "app/main_window.h"
#include "ui/qt_text.h"
#include "tools/wait_cursor.h"
#include "platform/file_system.h"
#include "tools/shell.h"
#include "tools/sound_preview_window.h"
#include "ui/sortable_list_view.h"

#include <QPointer>
#include <QSignalBlocker>
#include <algorithm>

namespace tovarel {

void MainWindow::refreshOutputList() {
    if (busyDepth_ > 0)
        return; // a batch fills the list itself as the selected file converts
    SourceFile* file = selectedSource();
    if (!file)
        return; // nothing selected: the list stays as it is
    emptyOutputList();
    currentSource_ = file;
    for (SoundElement& sound : file->sounds)
        showSound(sound);
}

void MainWindow::showSound(SoundElement& sound) {
    // The row points at the record inside currentSource_'s sounds.
    outputList_->appendRow(toQStringList(soundRowCells(outputList_->rowCount(), sound).texts()), &sound);
}

void MainWindow::emptyOutputList() { outputList_->deleteAllRows(); }

const SoundElement* MainWindow::firstSelectedFile() const {
    const QList<int> rows = outputList_->selectedRows();
    if (rows.isEmpty())
        return nullptr;
    const SoundElement* sound = outputList_->record<SoundElement>(rows.front());
    return sound->written ? sound : nullptr;
}

void MainWindow::playOutput() {
    const SoundElement* sound = firstSelectedFile();
    if (!sound)
        return;
    const QString path = QString::fromStdString(sound->path);
    if (!platform::fileExists(sound->path)) {
        dialogs_.warning(this, openFailureText(path, kOpenFileNotFound));
        return;
    }
    playSound(this, path); // the desktop's player, or the preview window when it has none
}

void MainWindow::browseOutputFolder() {
    if (const SoundElement* sound = firstSelectedFile())
        showInFileManager(QString::fromStdString(sound->path));
}

void MainWindow::showInFileManager(const QString& path) {
    showInFileBrowser(path, [window = QPointer<MainWindow>(this), path] {
        if (window)
            window->dialogs_.warning(window, tr("No file manager could be started to show '%1'.").arg(path));
    });
}

void MainWindow::saveOutputAs() {
    const SoundElement* sound = firstSelectedFile();
    if (!sound)
        return;
    const QString path = QString::fromStdString(sound->path);
    const auto chosen = dialogs_.saveSound(this, path);
    if (!chosen)
        return;
    // The same file by any name (a link, "./"); on Linux another letter case names another file.
    if (platform::isSameFile(chosen->toStdString(), sound->path)) {
        dialogs_.warning(this, tr("You should choose a different file name."));
        return;
    }
    // The prompt has asked before an existing file is replaced.
    bool copied = false;
    {
        WaitCursor wait;
        copied = platform::copyReplacing(sound->path, chosen->toStdString());
    }
    if (!copied)
        dialogs_.warning(this, tr("Failed to copy file."));
}

void MainWindow::deleteOutputs() {
    const QList<int> selected = outputList_->selectedRows();
    if (selected.isEmpty() || !currentSource_)
        return;
    const auto isWritten = [this](int row) { return outputList_->record<SoundElement>(row)->written != 0; };
    if (std::none_of(selected.begin(), selected.end(), isWritten))
        return;
    if (!dialogs_.question(this, tr("Are you sure you want to delete the selected file(s)?")))
        return;
    WaitCursor wait;

    // Rows point into the sounds vector, which closes up as records leave it: each row's record is
    // tracked by its index and the rows are pointed at their records again afterwards.
    std::vector<SoundElement>& sounds = currentSource_->sounds;
    std::vector<std::size_t> recordOfRow;
    for (int row = 0; row < outputList_->rowCount(); ++row)
        recordOfRow.push_back(static_cast<std::size_t>(outputList_->record<SoundElement>(row) - sounds.data()));

    int firstDeleted = outputList_->rowCount();
    QStringList changed; // files that are no longer the ones this program wrote: kept on disk
    {
        const QSignalBlocker quiet(outputList_);
        // From the top; after a deletion the row that moved up into its place comes next.
        for (int row = 0; row < outputList_->rowCount(); ++row) {
            if (!outputList_->isRowSelected(row) || !isWritten(row))
                continue;
            const std::size_t record = recordOfRow[static_cast<std::size_t>(row)];
            // A file already gone is no obstacle; another file under its name is not deleted.
            const SoundElement& sound = sounds[record];
            if (platform::fileExists(sound.path) && !(sound.identity && platform::removeFileIfUnchanged(sound.path, *sound.identity)))
                changed << QString::fromStdString(sound.path);
            outputList_->deleteRow(row);
            recordOfRow.erase(recordOfRow.begin() + row);
            sounds.erase(sounds.begin() + static_cast<std::ptrdiff_t>(record));
            for (std::size_t& index : recordOfRow) {
                if (index > record)
                    --index;
            }
            firstDeleted = std::min(firstDeleted, row);
            --row;
        }
        for (int row = 0; row < outputList_->rowCount(); ++row)
            outputList_->setRecord(row, &sounds[recordOfRow[static_cast<std::size_t>(row)]]);
    }
    outputList_->renumber(firstDeleted);
    if (!changed.isEmpty())
        dialogs_.warning(this, tr("These files were changed or replaced after Tovarel wrote them, so they were not deleted:\n\n%1")
                                   .arg(changed.join('\n')));
}

} // namespace tovarel
