// The source list's commands: adding files (prompt, folder search, drops), removing, playing,
// showing in the file manager.
#include "app/add_progress_window.h"
#include "tools/dialogs.h"
#include "app/list_cells.h"
#include "app/main_window.h"
#include "ui/qt_text.h"
#include "app/settings.h"
#include "tools/wait_cursor.h"
#include "core/folder_search.h"
#include "engine/source_jobs.h"
#include "platform/file_system.h"
#include "platform/path.h"
#include "tools/shell.h"
#include "ui/sortable_list_view.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalBlocker>
#include <algorithm>
#include <optional>

namespace tovarel {
namespace {

// A dropped link is followed through at most this many links to what it names.
constexpr int kMaxLinksFollowed = 8;

} // namespace

// Null when no row is selected; otherwise the record stored with that row.
SourceFile* MainWindow::selectedSource() const {
    const int row = sourceList_->selectedRow();
    return row < 0 ? nullptr : sourceList_->record<SourceFile>(row);
}

void MainWindow::appendSourceRow(SourceFile& file, const SourceRow& cells) {
    // At the end, whatever the sort order, numbered by the row count.
    const int row = sourceList_->appendRow(toQStringList(cells.texts()), &file);
    // Row 4 shows 5; the row index is also kept in the file's record.
    sourceList_->setCellText(row, SourceColumn::Number, QString::number(row + 1));
    file.row = row;
}

bool MainWindow::addFile(const std::string& path) {
    // The same file by another name (a link, "./", "..") is listed once.
    const std::string canonical = platform::canonicalPath(path).value_or(path);
    if (std::find(canonicalPaths_.begin(), canonicalPaths_.end(), canonical) != canonicalPaths_.end())
        return true;
    const std::optional<SourceKind> kind = sourceKindOfName(path);
    Failure failure;
    // A name with no known kind is not probed and fails like an unreadable file.
    const std::optional<SourceFacts> facts = kind ? probeSource(path, *kind, failure) : std::nullopt;
    if (!facts)
        return false;
    auto file = std::make_unique<SourceFile>();
    file->path = path;
    file->kind = *kind;
    // The row count passed is the new row's index, as nothing is appended yet.
    appendSourceRow(*file, sourceRowCells(sourceList_->rowCount(), path, *facts));
    sourceFiles_.push_back(std::move(file));
    // sourceFiles_ and canonicalPaths_ grow together, so one index names a file and its key;
    // removeSelected relies on that.
    canonicalPaths_.push_back(canonical);
    return true;
}

void MainWindow::addPaths(const std::vector<std::string>& paths, AddProgressWindow* window) {
    reportAddFailures(addPathsWithProgress(paths, window));
}

void MainWindow::reportAddFailures(const QString& failures) {
    if (!failures.isEmpty())
        dialogs_.warning(this, tr("Failed to load the following files.\n\n%1").arg(failures));
}

QString MainWindow::addPathsWithProgress(const std::vector<std::string>& paths, AddProgressWindow* window) {
    Busy busy(*this);
    WaitCursor wait;
    // Without a caller's window one is made, shown and owned here; either way the window is
    // finished when the loop ends.
    std::unique_ptr<AddProgressWindow> owned;
    if (!window) {
        owned = std::make_unique<AddProgressWindow>(this);
        owned->show();
        window = owned.get();
    }
    // The bar counts paths, e.g. 3 paths give a range of 0 to 3, and each pass shows the file's
    // 1-based number before adding it.
    window->bar()->setRange(0, static_cast<int>(paths.size()));
    window->bar()->setValue(0);
    pumpMessages();
    QString failures;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        window->label()->setText(tr("Adding file %1 of %2...").arg(i + 1).arg(paths.size()));
        window->bar()->setValue(static_cast<int>(i + 1));
        if (!addFile(paths[i]))
            failures += QString::fromStdString(paths[i]) + "\n";
        // Events are processed after each file so Cancel can be clicked; the check follows the
        // file, so the one being added is always finished, and files already added stay listed.
        pumpMessages();
        if (window->isCancelled())
            break;
    }
    window->finish();
    return failures;
}

void MainWindow::addFiles() {
    const auto chosen = dialogs_.openMovies(this);
    if (!chosen)
        return;
    std::vector<std::string> paths;
    for (const QString& path : *chosen)
        paths.push_back(path.toStdString());
    QString failures;
    {
        Busy busy(*this);
        pumpMessages();
        failures = addPathsWithProgress(paths, nullptr);
    }
    // Once the window takes input again, as every message after work.
    reportAddFailures(failures);
}

void MainWindow::addFolder() {
    const auto folder = dialogs_.chooseFolder(this, rememberedFolder_);
    if (!folder)
        return;
    rememberedFolder_ = *folder;
    // Kept and stored before the search, so the folder is remembered even when nothing in it
    // loads.
    settings_.setFolder(rememberedFolder_);
    QString failures;
    {
        Busy busy(*this);
        pumpMessages();
        AddProgressWindow window(this);
        window.label()->setText(tr("Searching files..."));
        window.show();
        pumpMessages();
        std::vector<std::string> found;
        {
            WaitCursor wait;
            // The wait cursor covers only the search; addPathsWithProgress sets its own.
            found = searchFolder(folder->toStdString());
        }
        // The window that showed the search goes on to show the adding, and addPathsWithProgress
        // finishes it.
        failures = addPathsWithProgress(found, &window);
    }
    reportAddFailures(failures);
}

void MainWindow::addDropped(const QStringList& dropped) {
    if (busyDepth_ > 0)
        return; // a drop while work runs cannot reach a disabled window; one queued before is dropped
    QString failures;
    {
        Busy busy(*this);
        AddProgressWindow window(this);
        window.label()->setText(tr("Searching files..."));
        window.show();
        pumpMessages();
        failures = addPathsWithProgress(droppedMovies(dropped), &window);
    }
    reportAddFailures(failures);
}

std::vector<std::string> MainWindow::droppedMovies(const QStringList& dropped) {
    WaitCursor wait;
    std::vector<std::string> paths;
    for (const QString& item : dropped) {
        std::string path = item.toStdString();
        // A link takes the place of what it names, followed through a bounded chain.
        for (int followed = 0; followed <= kMaxLinksFollowed; ++followed) {
            if (const auto target = platform::linkTarget(path)) {
                path = *target;
                continue;
            }
            if (platform::directoryExists(path)) {
                // A folder, dropped or reached through links, adds whatever searchFolder finds in
                // it.
                const auto found = searchFolder(path);
                paths.insert(paths.end(), found.begin(), found.end());
                break;
            }
            if (isMovieName(path))
                paths.push_back(path);
            break; // anything else is skipped without a report
        }
    }
    return paths;
}

void MainWindow::removeSelected() {
    const int row = sourceList_->selectedRow();
    if (row < 0) {
        dialogs_.information(this, tr("You should select a file first."));
        return;
    }
    SourceFile* file = sourceList_->record<SourceFile>(row);
    emptyOutputList();
    {
        // The output list stays empty: no other row's sounds appear when this one goes.
        const QSignalBlocker quiet(sourceList_);
        sourceList_->deleteRow(row);
        sourceList_->clearSelection();
    }
    // The record's owner is found by pointer; its index is taken before erasing, since erasing
    // invalidates `at`, and the same index removes its key.
    const auto at = std::find_if(sourceFiles_.begin(), sourceFiles_.end(), [&](const auto& owned) { return owned.get() == file; });
    if (at != sourceFiles_.end()) {
        canonicalPaths_.erase(canonicalPaths_.begin() + (at - sourceFiles_.begin()));
        sourceFiles_.erase(at);
    }
    // Cleared whatever it was, as it may have pointed at the record just destroyed.
    currentSource_ = nullptr;
    // Renumbering starts at the removed row's index, where the next row now sits.
    sourceList_->renumber(row);
}

void MainWindow::removeAll() {
    if (sourceList_->rowCount() == 0) {
        dialogs_.information(this, tr("There are no files in the list."));
        return;
    }
    WaitCursor wait;
    // Emptied before the rows go, as in removeSelected.
    emptyOutputList();
    sourceList_->deleteAllRows();
    currentSource_ = nullptr;
    sourceFiles_.clear(); // no file on disk is touched
    canonicalPaths_.clear();
}

void MainWindow::playSource() {
    const SourceFile* file = selectedSource();
    if (!file)
        return;
    openDocumentOrSay(dialogs_, this, QString::fromStdString(file->path));
}

void MainWindow::browseSourceFolder() {
    const int row = sourceList_->selectedRow();
    if (row < 0)
        return;
    const QString path = sourceList_->cellText(row, SourceColumn::Path);
    // The file is checked on disk, as it may have gone since it was listed.
    if (!path.isEmpty() && platform::fileExists(path.toStdString()))
        showInFileManager(path);
}

} // namespace tovarel
