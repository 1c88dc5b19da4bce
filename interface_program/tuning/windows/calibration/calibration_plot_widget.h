#pragma once
// The calibration plot on screen: a compass card, the readings as points and
// crosses, the ring of covered headings around the card and, once results
// exist, the fitted outline with its centre. It draws a CalibrationPlot and
// nothing else.
//
// Progress arrives up to 14 times a second with up to 1700 readings on the
// plot, so nothing is drawn twice: the card is drawn once per size into a
// picture, each new mark (and each sector of the ring that becomes covered)
// is drawn onto it as it comes, and only the few pixels that changed are
// repainted. A cleared plot or a new overlay starts the picture again.

#include <QImage>
#include <QPainterPath>
#include <QWidget>

#include <array>
#include <cstdint>

namespace vantor {

class CalibrationPlot;

class CalibrationPlotWidget final : public QWidget {
    Q_OBJECT
public:
    explicit CalibrationPlotWidget(QWidget* parent = nullptr);

    // The plot to draw; it must outlive the widget.
    void setPlot(const CalibrationPlot* plot);
    // N, E, S, W on the card's edges.
    void setCardLetters(const std::array<QString, 4>& letters);
    // The plot changed: draws what is new and repaints only that.
    void plotChanged();

    // The pixel of a point of the plot space, for tests.
    QPointF toPixel(double x, double y) const;
    // How many marks are on the picture now.
    std::size_t drawnMarks() const { return m_drawn; }
    // The region the last plotChanged() asked to repaint.
    QRect lastDirty() const { return m_lastDirty; }

    QSize sizeHint() const override { return {260, 260}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return w; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void drawCard(QPainter& p) const;
    QRect drawMarks(QPainter& p, std::size_t from);
    QRect drawSector(QPainter& p, int sector) const;
    QPainterPath sectorPath(int sector) const;
    double unitsToPixels() const;

    const CalibrationPlot* m_plot = nullptr;
    std::array<QString, 4> m_letters{"N", "E", "S", "W"};
    QImage m_card;     // the compass card alone, once per size
    QImage m_picture;  // the card with every mark and covered sector drawn so far
    std::size_t m_drawn = 0;
    std::uint64_t m_generation = ~std::uint64_t{0};
    std::array<bool, 36> m_covered{};
    QRect m_lastDirty;
    QPointF m_centre;
    double m_side = 0;  // pixels of the 36000-unit square
};

}  // namespace vantor
