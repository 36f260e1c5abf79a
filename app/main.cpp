// tovarel: the desktop program. Files and folders named on the command line are added as if they
// had been dropped on the window.
#include "app/application_style.h"
#include "tools/dialogs.h"
#include "app/help_window.h"
#include "app/main_window.h"
#include "app/settings.h"
#include "audio/audio_library.h"
#include "ui/qt_text.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

namespace {

// Stops the decoding library however main() ends.
struct AudioLibraryStop {
    ~AudioLibraryStop() { tovarel::stopAudioLibrary(); }
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName("Quenvia");
    QApplication::setApplicationName("Tovarel");
    QApplication::setDesktopFileName("tovarel");
    QApplication::setStyle(new tovarel::ApplicationStyle);
    const AudioLibraryStop stop;
    switch (tovarel::startAudioLibrary()) {
    case tovarel::AudioLibraryStart::Ready: break;
    case tovarel::AudioLibraryStart::WrongVersion: return 1; // silently, as the library check says
    case tovarel::AudioLibraryStart::Failed:
        QMessageBox::critical(nullptr, QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName(),
                              tovarel::toQString(tovarel::kAudioLibraryFailureText));
        return 1;
    }

    tovarel::SystemDialogs dialogs;
    tovarel::Settings settings;
    tovarel::MainWindow window(dialogs, settings);
    window.show();
    if (settings.takeFirstRun())
        tovarel::openHelp(true);

    QStringList paths = QApplication::arguments();
    paths.removeFirst();
    if (!paths.isEmpty()) {
        for (QString& path : paths)
            path = QFileInfo(path).absoluteFilePath();
        QTimer::singleShot(0, &window, [&window, paths] { window.addDropped(paths); });
    }
    return application.exec();
}
