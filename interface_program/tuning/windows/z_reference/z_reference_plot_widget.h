#pragma once
// The Z-reference plot on screen: the grid of eight divisions and the field
// against the reading number. Draws a ZRefPlot and nothing else; a new
// segment of the line is drawn onto the picture as it comes.

#include <QImage>
#include <QWidget>

#include <cstdint>

namespace vantor {

class ZRefPlot;

class ZReferencePlotWidget final : public QWidget {
    Q_OBJECT
public:
    explicit ZReferencePlotWidget(QWidget* parent = nullptr);

    void setPlot(const ZRefPlot* plot);
    void plotChanged();
    // The pixel of reading `index` with field `value`, for tests.
    QPointF toPixel(double index, double value) const;

    QSize sizeHint() const override { return {280, 240}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    QRect drawSegments(std::size_t from);

    const ZRefPlot* m_plot = nullptr;
    QImage m_picture;
    std::size_t m_drawn = 0;  // points of the line already drawn
    std::uint64_t m_generation = ~std::uint64_t{0};
};

}  // namespace vantor
