// The outline of a sound, drawn as the lowest and highest level of each stretch of it, with a
// marker at the place being played. The outline may arrive a few columns at a time; what has not
// arrived shows as a flat line. A click or a drag asks to play from the place under the pointer
// (`seekRequested`); the window that shows the view decides what that means.
#pragma once

#include <QWidget>
#include <span>
#include <vector>

namespace tovarel {

// One stretch of the sound: its lowest and highest level, from -1 (full scale down) to 1.
struct WaveformColumn {
    float low = 0;
    float high = 0;
};

class WaveformView : public QWidget {
    Q_OBJECT

public:
    explicit WaveformView(QWidget* parent = nullptr);

    // Forgets the outline: the sound is divided into `totalColumns` columns, none known yet.
    void startOutline(int totalColumns);
    // Adds the next columns from the start of the sound (those past the total are dropped).
    void appendColumns(std::span<const WaveformColumn> columns);
    int totalColumns() const { return totalColumns_; }
    int knownColumns() const { return static_cast<int>(columns_.size()); }

    // The marker's place, from 0 (the start) to 1 (the end); clamped.
    void setPosition(double fraction);
    double position() const { return position_; }

    // The part of the sound under the horizontal widget coordinate `x`, from 0 to 1.
    double fractionAt(int x) const;
    // The horizontal widget coordinate of a part of the sound.
    int xAt(double fraction) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // A press or drag of the left button asks for this place (the marker moves there at once).
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Where the outline is drawn: inside the frame.
    QRect plotRect() const;
    // The extremes of the columns that fall under plot pixel `x` (of `width`); false when none
    // of them is known yet.
    bool columnsUnder(int x, int width, WaveformColumn& extremes) const;
    void seekTo(int x);

    std::vector<WaveformColumn> columns_;
    int totalColumns_ = 0;
    double position_ = 0;
};

} // namespace tovarel
