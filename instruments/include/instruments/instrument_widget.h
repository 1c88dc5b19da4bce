#pragma once
// The common ground of the round and tape instruments: each draws in a fixed
// logical coordinate space, centred on the origin, which paintEvent scales
// uniformly to the widget's smaller side. The instruments are thus crisp at
// any size and keep their proportions when a window scales them.

#include <QColor>
#include <QSizeF>
#include <QWidget>

class QPainter;

namespace instruments {

class InstrumentWidget : public QWidget {
    Q_OBJECT

public:
    // Colour of the area around the instrument. An invalid colour (the
    // default) uses the window colour of the palette.
    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }

    // Size of the logical drawing space; the widget shows it whole,
    // centred, at the largest uniform scale that fits.
    QSizeF logicalSize() const { return m_logicalSize; }

    // No data: the instrument is dimmed and a "NO DATA" flag is shown over
    // it, so a reading that stopped coming is not mistaken for a steady
    // one. What it holds is kept; new values are still taken.
    void setNoData(bool noData);
    bool noData() const { return m_noData; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    InstrumentWidget(QSizeF logicalSize, QWidget* parent);

    void setLogicalSize(QSizeF size);

    // The logical rectangle, centred on the origin.
    QRectF logicalRect() const;

    // Draws the instrument in logical coordinates (origin at the centre).
    // The painter is antialiased and already scaled.
    virtual void paintInstrument(QPainter& painter) = 0;

    void paintEvent(QPaintEvent* event) final;
    void changeEvent(QEvent* event) override;

private:
    void paintNoData(QPainter& painter);

    QSizeF m_logicalSize;
    QColor m_background;
    bool m_noData = false;
};

} // namespace instruments
