// The window shown while files are added: a label ("Adding file 3 of 10..."), a bar, Cancel.
#pragma once

#include "app/progress_window_base.h"

class QLabel;
class QProgressBar;

namespace tovarel {

class AddProgressWindow final : public ProgressWindowBase {
    Q_OBJECT

public:
    explicit AddProgressWindow(QWidget* owner);

    QLabel* label() const { return label_; }
    QProgressBar* bar() const { return bar_; }

private:
    QLabel* label_;
    QProgressBar* bar_;
};

} // namespace tovarel
