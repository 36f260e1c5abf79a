// The window a batch conversion shows.
#include "app/convert_progress_window.h"

#include "ui/qt_text.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressBar>

namespace tovarel {
namespace {

// 332 x 94 dialog units of an 8-point dialog font.
constexpr int kWidth = 498;
constexpr int kHeight = 153;
constexpr int kMargin = 14;
constexpr int kLabelHeight = 18;
constexpr int kBarHeight = 16;

// Each bar starts at 0 of 100. showPhase and setBatchFile later replace the range with pixels or
// with the file count.
QProgressBar* makeBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

} // namespace

ConvertProgressWindow::ConvertProgressWindow(QWidget* owner)
    : ProgressWindowBase(owner, kWidth, kHeight), statusLabel_(new QLabel(tr("Converting to MP3..."), this)),
      phaseBar_(makeBar(this)), batchLabel_(new QLabel(tr("Convert sample.flv..."), this)), batchBar_(makeBar(this)) {
    // This gives 498 - 2 × 14 = 470 pixels for every label and bar.
    const int inner = kWidth - 2 * kMargin;
    statusLabel_->setGeometry(kMargin, 10, inner, kLabelHeight);
    phaseBar_->setGeometry(kMargin, 30, inner, kBarHeight);
    batchLabel_->setGeometry(kMargin, 54, inner, kLabelHeight);
    batchBar_->setGeometry(kMargin, 74, inner, kBarHeight);
    placeCancel(104);
}

void ConvertProgressWindow::showStatus(std::string_view text) { statusLabel_->setText(toQString(text)); }

void ConvertProgressWindow::showPhaseReset() { phaseBar_->setValue(0); }

// The range is the bar's width in pixels, for example 0 to 470, so one step is one pixel. phase_
// gets that same width, and showPosition writes the bar positions it returns directly into the
// bar.
void ConvertProgressWindow::showPhase(std::uint64_t total, std::string_view caption) {
    const int width = phaseBar_->width();
    phaseBar_->setRange(0, width);
    phaseBar_->setValue(0);
    phase_.begin(total, std::string(caption), width);
    showStatus(caption);
}

// advance returns only what changed. An absent label or position leaves that widget as it is.
void ConvertProgressWindow::showPosition(std::uint64_t done) {
    const PhaseProgress::Change change = phase_.advance(done);
    if (change.label)
        statusLabel_->setText(QString::fromStdString(*change.label));
    if (change.barPosition)
        phaseBar_->setValue(*change.barPosition);
}

// This handles pending events, including a click on Cancel, which cancelled() then reports.
void ConvertProgressWindow::pump() { QCoreApplication::processEvents(); }

void ConvertProgressWindow::setBatchFile(int number, int count, const QString& fileName) {
    // For example, the second of five files reads "[2/5] Converting a.swf...". Because the value
    // is set to the file's number, the bar is already 1/5 full while the first file runs.
    batchLabel_->setText(tr("[%1/%2] Converting %3...").arg(number).arg(count).arg(fileName));
    batchBar_->setRange(0, count);
    batchBar_->setValue(number); // the bar steps on as each file begins
}

} // namespace tovarel
