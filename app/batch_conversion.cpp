// Converting source files to MP3 or WAV, one after the other, with the progress window; each
// file's Status cell tells how it went.
#include "app/convert_progress_window.h"
#include "tools/dialogs.h"
#include "app/list_cells.h"
#include "app/main_window.h"
#include "tools/wait_cursor.h"
#include "flv/flv_extractor.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "swf/swf_extractor.h"
#include "tools/shell.h"
#include "ui/qt_text.h"
#include "ui/sortable_list_view.h"

#include <QProgressBar>
#include <algorithm>
#include <optional>

namespace tovarel {
namespace {

constexpr int kStatusColumn = 2;

SoundElement flvSound(const FlvExtractor& clip, bool toMp3) {
    SoundElement sound;
    sound.channels = static_cast<std::int16_t>(clip.channels());
    sound.bitsPerSample = static_cast<std::uint16_t>(clip.bitsPerSample());
    sound.sampleRate = static_cast<std::uint32_t>(clip.sampleRate());
    sound.sampleCount = clip.sampleCount();
    sound.isMp3 = toMp3 ? 1 : 0;
    sound.path = clip.outputPath();
    sound.written = 1;
    return sound;
}

// Deletes the files of an earlier conversion; a file already gone is no obstacle.
void forgetEarlierOutputs(SourceFile& file) {
    for (const SoundElement& sound : file.sounds) {
        if (sound.written)
            platform::removeFile(sound.path);
    }
    file.sounds.clear();
}

} // namespace

int MainWindow::rowOf(const SourceFile* file) const {
    for (int row = 0; row < sourceList_->rowCount(); ++row) {
        if (sourceList_->rowData(row) == file)
            return row;
    }
    return -1;
}

void MainWindow::convertSelected(bool toMp3) {
    const int row = sourceList_->selectedRow();
    if (row < 0) {
        dialogs_.information(this, tr("You should select a file first."));
        return;
    }
    auto* file = static_cast<SourceFile*>(sourceList_->rowData(row));
    file->row = row;
    convertBatch({file}, toMp3);
}

void MainWindow::convertAll(bool toMp3) {
    if (sourceList_->rowCount() == 0) {
        dialogs_.information(this, tr("There aren't files in list."));
        return;
    }
    std::vector<SourceFile*> files;
    {
        WaitCursor wait;
        for (int row = 0; row < sourceList_->rowCount(); ++row)
            static_cast<SourceFile*>(sourceList_->rowData(row))->row = row;
        // In the order of adding, whatever order the list shows.
        for (const auto& file : sourceFiles_)
            files.push_back(file.get());
    }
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
    SwfExtractor swf;
    FlvExtractor flv;
    const int selectedRow = sourceList_->selectedRow();
    const int count = static_cast<int>(files.size());

    ConvertProgressWindow window(this);
    progressWindow_ = &window;
    window.batchBar()->setRange(0, count);
    window.show();
    pumpMessages();

    for (int i = 0; i < count; ++i) {
        SourceFile& file = *files[static_cast<std::size_t>(i)];
        const auto setStatus = [&](const QString& text) { sourceList_->setCellText(file.row, kStatusColumn, text); };
        setStatus(tr("Converting"));
        window.setBatchFile(i + 1, count, toQString(platform::fileNamePart(file.path)));
        pumpMessages();
        emit batchFileStarted(i + 1);

        forgetEarlierOutputs(file);
        bool converted = false;
        if (file.kind == SourceKind::Swf) {
            converted = swf.extract(file.path, toMp3, window);
            if (converted)
                file.sounds = swf.elements();
        } else {
            converted = flv.extract(file.path, toMp3, window);
            if (converted)
                file.sounds.push_back(flvSound(flv, toMp3));
        }
        if (converted) {
            setStatus(QString::fromStdString(soundCountStatus(file.sounds.size())));
            if (file.row == selectedRow) {
                currentSource_ = &file;
                for (const SoundElement& sound : file.sounds)
                    showSounds(sound);
            }
        } else if (!window.cancelled()) {
            setStatus(tr("Failure"));
        }
        emit batchFileFinished(i + 1);
        pumpMessages();
        if (window.cancelled()) {
            // A file that was done before Cancel came keeps its outcome; the batch stops after it.
            if (!converted)
                setStatus(tr("Cancelled"));
            break;
        }
    }
    progressWindow_ = nullptr;
    window.finish();
    busy.reset();

    // The file manager opens on the first file the batch's files hold, which tells the user that
    // the batch is over and where its files went.
    for (const SourceFile* file : files) {
        const auto written = std::find_if(file->sounds.begin(), file->sounds.end(), [](const SoundElement& s) { return s.written != 0; });
        if (written != file->sounds.end()) {
            showInFileBrowser(QString::fromStdString(written->path));
            break;
        }
    }
}

} // namespace tovarel
