// The main of the GUI test programs: a QApplication on the offscreen platform, then the tests.
#include <QApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <QThreadPool>
#include <filesystem>
#include <gtest/gtest.h>
#include <iterator>
#include <system_error>

namespace {

long threadCount() {
    std::error_code error;
    const std::filesystem::directory_iterator tasks("/proc/self/task", error);
    return error ? 1 : std::distance(tasks, std::filesystem::directory_iterator());
}

// Qt's thread pool, in which its raster engine paints large areas, wakes whoever waits for a
// thread before that thread has really ended: its per-thread data is released by the thread's
// own exit, after the wake. A test process that exits in that moment kills the thread with the
// data still held, and LeakSanitizer reports it as lost (152 bytes from libQt6Core), at random.
// Waiting here until the pool's threads are gone takes that moment away.
void waitForQtWorkerThreads() {
    QThreadPool::globalInstance()->waitForDone();
    const QDeadlineTimer deadline(2000);
    while (threadCount() > 1 && !deadline.hasExpired())
        QThread::msleep(1);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    waitForQtWorkerThreads();
    return result;
}
