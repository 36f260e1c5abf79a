// The picture of a soundtrack: one lane for each sound, a bar where each of its instances plays
// (its loops marked, its envelope drawn as the level of each side, a dashed edge when a script
// started it), the frame numbers along the top, and a marker at the place being played. A click
// asks to play from there. Its time axis matches a WaveformView of the same width.
#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace tovarel {

// Places are fractions of the soundtrack's length, 0 to 1.
struct ChartEnvelopePoint {
    double at = 0;
    double left = 1, right = 1; // levels, 0 to 1
};

struct ChartBar {
    double start = 0, end = 0;
    std::vector<double> loopStarts;           // where each loop after the first begins
    std::vector<ChartEnvelopePoint> envelope; // empty: full level throughout
    bool script = false;                      // started by a script: drawn with a dashed edge
};

struct ChartLane {
    QString label;
    bool stream = false;
    std::vector<ChartBar> bars;
};

struct ChartTick {
    double at = 0;
    QString label;
};

class SoundtrackChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRulerHeight = 18;
    static constexpr int kLaneHeight = 18;
    // The time axis lies as the outline's below it does, a pixel in from each side; each lane's
    // name sits at its left, over its bars.
    static constexpr int kInset = 1;

    explicit SoundtrackChart(QWidget* parent = nullptr);

    void setChart(std::vector<ChartLane> lanes, std::vector<ChartTick> ticks);
    const std::vector<ChartLane>& lanes() const { return lanes_; }
    const std::vector<ChartTick>& ticks() const { return ticks_; }
    void setPosition(double fraction);

    // The horizontal widget coordinate of a place, and the place under one.
    int xAt(double fraction) const;
    double fractionAt(int x) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void seekRequested(double fraction);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::vector<ChartLane> lanes_;
    std::vector<ChartTick> ticks_;
    double position_ = 0;
};

} // namespace tovarel
