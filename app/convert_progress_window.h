// The window a batch conversion shows: the current file's phase with a percentage above, the
// files of the batch below, and Cancel. It is the engine's Progress.
#pragma once

#include "app/phase_progress.h"
#include "app/progress_window_base.h"
#include "core/progress.h"

class QLabel;
class QProgressBar;

namespace tovarel {

class ConvertProgressWindow final : public ProgressWindowBase, public Progress {
    Q_OBJECT

public:
    explicit ConvertProgressWindow(QWidget* owner);

    bool cancelled() const override { return isCancelled(); }
    // Runs the event loop once, so the window stays alive and Cancel is heard; the engine's
    // reports run it after each one.
    void pump() override;

    // The batch driver's half: "[%d/%d] Converting %s..." and the batch bar.
    void setBatchFile(int number, int count, const QString& fileName);

    QLabel* statusLabel() const { return statusLabel_; }
    QProgressBar* phaseBar() const { return phaseBar_; }
    QLabel* batchLabel() const { return batchLabel_; }
    QProgressBar* batchBar() const { return batchBar_; }

protected:
    // Progress, driven by the engine.
    void showStatus(std::string_view text) override;
    void showPhaseReset() override;
    void showPhase(std::uint64_t total, std::string_view caption) override;
    void showPosition(std::uint64_t done) override;

private:
    QLabel* statusLabel_;
    QProgressBar* phaseBar_;
    QLabel* batchLabel_;
    QProgressBar* batchBar_;
    PhaseProgress phase_;
};

} // namespace tovarel
