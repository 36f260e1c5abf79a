// The main window: the source list above, the produced sounds below, the command buttons on the
// left; it owns the source files and runs every command.
#pragma once

#include "app/command_table.h"
#include "app/list_cells.h"
#include "core/source_file.h"

#include <QPixmap>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QMenu;
class QPushButton;

namespace tovarel {

class AddProgressWindow;
class ConvertProgressWindow;
class Dialogs;
class Settings;
class SortableListView;

class MainWindow final : public QWidget {
    Q_OBJECT

public:
    MainWindow(Dialogs& dialogs, Settings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs a command now, as its button, menu entry or accelerator does once its event is handled.
    void runCommand(CommandId id);
    // Runs the command once control is back in the event loop: what buttons, menu entries,
    // accelerators and double-clicks do.
    void postCommand(CommandId id);

    // Adds one file (true also for a file already listed) and a list of paths with progress and
    // a summary of the failures; `window` is an already shown progress window or null.
    bool addFile(const std::string& path);
    void addPaths(const std::vector<std::string>& paths, AddProgressWindow* window);
    // Files, folders and links dropped on the window (or named on the command line).
    void addDropped(const QStringList& paths);
    // Converts the files one after the other with a progress window.
    void convertBatch(const std::vector<SourceFile*>& files, bool toMp3);

    SortableListView* sourceList() const { return sourceList_; }
    SortableListView* outputList() const { return outputList_; }
    const std::vector<std::unique_ptr<SourceFile>>& sourceFiles() const { return sourceFiles_; }
    const QString& rememberedFolder() const { return rememberedFolder_; }
    ListState listState() const;
    // The popup for a list (source or output) or the help popup, with the enabling rules applied.
    QMenu* popup(std::span<const MenuEntry> entries);
    // Whether a setting entry is on.
    bool isCommandChecked(CommandId id) const;
    // Turns one output choice on or off, and names the command buttons after the choices.
    void toggleOutputChoice(bool OutputChoices::*choice);
    void showCommandButtonTexts();
    ConvertProgressWindow* progressWindow() const { return progressWindow_; }
    // The skinned button of a command (the six commands, the home page link, the caption buttons).
    QWidget* commandButton(CommandId id) const;

signals:
    // A batch started converting its `number`th file (1-based), and finished it (its Status set).
    void batchFileStarted(int number);
    void batchFileFinished(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeps the window disabled while files are added or converted: no input reaches it and no
    // command runs, also not one already waiting in the event queue. Scopes nest.
    class Busy {
    public:
        explicit Busy(MainWindow& window);
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        MainWindow& window_;
    };

    void buildControls();
    void buildShortcuts();
    void showPopup(std::span<const MenuEntry> entries, QWidget* list, const QPoint& at);
    // Merge MP3, over the files of the list (modal).
    void openMergeMp3();

    // The source list (source_list_commands.cpp).
    void addFiles();
    void addFolder();
    // Adds with progress in `window` (a new one when null), the window disabled; the paths that
    // failed, one per line. The caller reports them once the window takes input again.
    QString addPathsWithProgress(const std::vector<std::string>& paths, AddProgressWindow* window);
    void reportAddFailures(const QString& failures);
    // The movies that dropped files, folders (searched) and links (followed) name.
    static std::vector<std::string> droppedMovies(const QStringList& dropped);
    void removeSelected();
    void removeAll();
    void playSource();
    void browseSourceFolder();
    SourceFile* selectedSource() const;
    void appendSourceRow(SourceFile& file, const SourceRow& cells);

    // The output list (output_list_commands.cpp).
    void refreshOutputList();
    void showSound(SoundElement& sound);
    void emptyOutputList();
    // The first selected row's sound when its file was written; null otherwise.
    const SoundElement* firstSelectedFile() const;
    void playOutput();
    void saveOutputAs();
    void deleteOutputs();
    void browseOutputFolder();
    // Shows a file in the file manager; says so when nothing could show it.
    void showInFileManager(const QString& path);

    // Conversion (batch_conversion.cpp).
    void convertSelected(bool toMp3);
    // The selected file's soundtrack, then its window.
    void saveSoundtrack(bool toMp3);
    void convertAll(bool toMp3);

    Dialogs& dialogs_;
    Settings& settings_;
    std::vector<std::unique_ptr<SourceFile>> sourceFiles_; // in the order of adding
    std::vector<std::string> canonicalPaths_;              // the same order: to refuse a file twice
    SourceFile* currentSource_ = nullptr;                  // whose sounds the output list shows
    QString rememberedFolder_;
    SortableListView* sourceList_ = nullptr;
    SortableListView* outputList_ = nullptr;
    ConvertProgressWindow* progressWindow_ = nullptr;
    QPixmap background_; // the window's picture, which the buttons take their backgrounds from
    int busyDepth_ = 0;
    bool toldNoFileManager_ = false; // after a batch, once a run
};

} // namespace tovarel
