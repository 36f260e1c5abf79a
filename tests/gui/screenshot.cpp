// Screenshots of windows for people to look at.
#include "tests/gui/screenshot.h"

#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace tovarel::testing {

QString saveScreenshot(QWidget& widget, const QString& name) {
    const QString folder = QStringLiteral(TOVAREL_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    const QString path = folder + "/" + name + ".png";
    widget.grab().save(path);
    return path;
}

} // namespace tovarel::testing
