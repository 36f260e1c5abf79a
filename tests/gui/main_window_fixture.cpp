// A real main window for tests.
#include "tests/gui/main_window_fixture.h"

#include <filesystem>

namespace tovarel::testing {

std::string MainWindowTest::put(const std::string& name, const Bytes& bytes) const {
    const std::string path = folder.file(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(writeFile(path, bytes)) << path;
    return path;
}

void MainWindowTest::addFiles(const std::vector<std::string>& paths) {
    QStringList chosen;
    for (const std::string& path : paths)
        chosen << QString::fromStdString(path);
    dialogs.movies.push_back(chosen);
    window->runCommand(CommandId::AddFiles);
}

QStringList MainWindowTest::column(const SortableListView* list, int index) const {
    QStringList cells;
    for (int row = 0; row < list->rowCount(); ++row)
        cells << list->cellText(row, index);
    return cells;
}

int MainWindowTest::sourceRow(const QString& name) const { return sourceColumn(1).indexOf(name); }

void MainWindowTest::selectSource(const QString& name) {
    const int row = sourceRow(name);
    ASSERT_GE(row, 0) << name.toStdString();
    window->sourceList()->clearSelection();
    window->sourceList()->selectRow(row);
}

} // namespace tovarel::testing
