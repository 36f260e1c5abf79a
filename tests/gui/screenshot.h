// Screenshots of windows for people to look at: PNG files under the build folder.
#pragma once

#include <QString>

class QWidget;

namespace tovarel::testing {

// Renders `widget` into build/screenshots/<name>.png; returns the path.
QString saveScreenshot(QWidget& widget, const QString& name);

} // namespace tovarel::testing
