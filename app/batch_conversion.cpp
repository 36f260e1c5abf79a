// Converting source files to MP3 or WAV, one after the other, with the progress window; each
// file's Status cell tells how it went.
#include "app/convert_progress_window.h"
#include "tools/dialogs.h"
#include "app/list_cells.h"
#include "core/display_format.h"
#include "app/main_window.h"
#include "tools/wait_cursor.h"
#include "app/settings.h"
#include "engine/source_jobs.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tools/shell.h"
#include "ui/qt_text.h"
#include "ui/sortable_list_view.h"

#include <QPointer>
#include <QProgressBar>
#include <algorithm>
#include <optional>

namespace tovarel {
namespace {

// Deletes the files of an earlier conversion that are still as this program wrote them; a file
// already gone, or one that another program has put under that name since, is left alone.
void forgetEarlierOutputs(SourceFile& file) {
    for (const SoundElement& sound : file.sounds) {
        if (sound.written && sound.identity)
            platform::removeFileIfUnchanged(sound.path, *sound.identity);
    }
    file.sounds.clear();
}

// Remembers which files on disk the conversion wrote, to know them again later.
void noteWrittenFiles(std::vector<SoundElement>& sounds) {
    for (SoundElement& sound : sounds) {
        if (sound.written)
            sound.identity = platform::fileIdentity(sound.path);
    }
}

} // namespace

void MainWindow::convertSelected(bool toMp3) {
    const int row = sourceList_->selectedRow();
    if (row < 0) {
        dialogs_.information(this, tr("You should select a file first."));
        return;
    }
    convertBatch({sourceList_->record<SourceFile>(row)}, toMp3);
}

void MainWindow::convertAll(bool toMp3) {
    if (sourceList_->rowCount() == 0) {
        dialogs_.information(this, tr("There are no files in the list."));
        return;
    }
    // In the order of adding, whatever order the list shows.
    std::vector<SourceFile*> files;
    for (const auto& file : sourceFiles_)
        files.push_back(file.get());
    convertBatch(files, toMp3);
    if (sourceList_->selectedRow() < 0)
        sourceList_->selectRow(0); // shows row 0's sounds below
    sourceList_->setFocus();
}

void MainWindow::convertBatch(const std::vector<SourceFile*>& files, bool toMp3) {
    std::optional<Busy> busy(std::in_place, *this);
    emptyOutputList();
    pumpMessages();
    WaitCursor wait;
    // Rows move with sorting and removal; each file learns where it stands now.
    for (int row = 0; row < sourceList_->rowCount(); ++row)
        sourceList_->record<SourceFile>(row)->row = row;
    ConversionRequest request;
    request.output = outputOptionsFor(toMp3, false, settings_.outputChoices());
    request.keepTiming = settings_.keepTiming();
    request.exportNames = settings_.exportNames();
    const int selectedRow = sourceList_->selectedRow();
    const int count = static_cast<int>(files.size());

    ConvertProgressWindow window(this);
    progressWindow_ = &window;
    window.show();
    pumpMessages();

    for (int i = 0; i < count; ++i) {
        SourceFile& file = *files[static_cast<std::size_t>(i)];
        // The text, and a note that says why when the file gave nothing.
        const auto setStatus = [&](const QString& text, std::string_view note = {}) {
            sourceList_->setCellText(file.row, SourceColumn::Status, text);
            sourceList_->setCellToolTip(file.row, SourceColumn::Status, toQString(note));
        };
        setStatus(tr("Converting"));
        window.setBatchFile(i + 1, count, toQString(platform::fileNamePart(file.path)));
        pumpMessages();
        emit batchFileStarted(i + 1);

        forgetEarlierOutputs(file);
        const OutputPlace place = decideOutputPlace(file.kind, OutputJob::Convert, placeOfFile(file.path));
        request.outputBase = place.base;
        request.placeFailure = place.failure;
        const JobResult result = convertSource(file.path, file.kind, request, window);
        const bool converted = result.succeeded();
        if (converted)
            file.sounds = result.elements();
        const std::string& failure = result.failure.text;
        const std::vector<SkippedSound>& skipped = result.skipped;
        if (converted) {
            noteWrittenFiles(file.sounds);
            const ConvertedStatus status = convertedStatus(result);
            setStatus(QString::fromStdString(status.text), status.note);
            if (!skipped.empty()) // "3 Sound(s), 1 skipped" is longer than the column was made for
                sourceList_->widenColumnToContents(SourceColumn::Status);
            if (file.row == selectedRow) {
                currentSource_ = &file;
                for (SoundElement& sound : file.sounds)
                    showSound(sound);
            }
        } else if (!window.cancelled()) {
            setStatus(tr("Failure"), failureNote(failure));
        }
        emit batchFileFinished(i + 1);
        pumpMessages();
        if (window.cancelled()) {
            // A file that was done before Cancel came keeps its outcome; the batch stops after it.
            if (!converted)
                setStatus(tr("Cancelled"), kCancelledNote);
            break;
        }
    }
    progressWindow_ = nullptr;
    window.finish();
    busy.reset();
    // The lower list shows the selected file's sounds as they are now, also when Cancel stopped
    // the batch before that file.
    refreshOutputList();

    // The file manager opens on the first file the batch's files hold, which tells the user that
    // the batch is over and where its files went.
    for (const SourceFile* file : files) {
        const auto written = std::find_if(file->sounds.begin(), file->sounds.end(), [](const SoundElement& s) { return s.written != 0; });
        if (written != file->sounds.end()) {
            // Where nothing can show it, the user hears so once a run, not after every batch.
            showInFileBrowser(QString::fromStdString(written->path), [window = QPointer<MainWindow>(this)] {
                if (!window || window->toldNoFileManager_)
                    return;
                window->toldNoFileManager_ = true;
                window->dialogs_.information(window, tr("The files were converted, but no file manager could be started to "
                                                        "show them. Their folders are in the Path column."));
            });
            break;
        }
    }
}

} // namespace tovarel
