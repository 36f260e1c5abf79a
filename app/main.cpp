// tovarel: the desktop program.
#include "audio/audio_library.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName("Quenvia");
    QApplication::setApplicationName("Tovarel");
    switch (tovarel::startAudioLibrary()) {
    case tovarel::AudioLibraryStart::Ready: break;
    case tovarel::AudioLibraryStart::WrongVersion: return 1; // silently, as the library check says
    case tovarel::AudioLibraryStart::Failed:
        QMessageBox::critical(nullptr, QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName(),
                              QString::fromUtf8(tovarel::kAudioLibraryFailureText.data()));
        return 1;
    }
    // The main window is the next step of the program's construction; until it exists the
    // program checks its start-up and ends.
    tovarel::stopAudioLibrary();
    return 0;
}
