// The window shown while files are added.
#include "app/add_progress_window.h"

#include <QLabel>
#include <QProgressBar>

namespace tovarel {
namespace {

// 306 x 63 dialog units of an 8-point dialog font.
constexpr int kWidth = 459;
constexpr int kHeight = 102;
constexpr int kMargin = 14;

} // namespace

AddProgressWindow::AddProgressWindow(QWidget* owner)
    : ProgressWindowBase(owner, kWidth, kHeight), label_(new QLabel(tr("Adding sample.swf..."), this)),
      bar_(new QProgressBar(this)) {
    label_->setGeometry(kMargin, 10, kWidth - 2 * kMargin, 18);
    bar_->setGeometry(kMargin, 32, kWidth - 2 * kMargin, 16);
    bar_->setTextVisible(false);
    bar_->setValue(0);
    placeCancel(62);
}

} // namespace tovarel
