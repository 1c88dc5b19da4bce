#pragma once
// The common ground of the round and tape instruments: each draws in a fixed
// logical coordinate space, centred on the origin, which paintEvent scales
// uniformly to the widget's smaller side. The instruments are thus crisp at
// any size and keep their proportions when a window scales them.
//
// What never moves (bezel, face, scale, captions) is drawn once into a
// pixmap of the widget's size and device pixel ratio, and each update only
// copies it and draws the moving parts over it: at 20 updates a second the
// static layer, with its gradients and text, is most of the drawing.

#include <QColor>
#include <QPixmap>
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

    // Draws the static layer in logical coordinates (origin at the centre),
    // over the background colour; the painter is antialiased and already
    // scaled. Called only when the layer is rebuilt: after a change of size,
    // device pixel ratio, background or palette colour or enabled state, and
    // after invalidateBackground(). Draws nothing by default.
    virtual void paintBackground(QPainter& painter);

    // Draws the moving parts over the static layer, in the same coordinates.
    virtual void paintInstrument(QPainter& painter) = 0;

    // What paintBackground() draws has changed: the layer is rebuilt on
    // the next paint, which this schedules.
    void invalidateBackground();

    // Device pixels per logical unit at the widget's present size; 0 while
    // the widget has no area.
    qreal pixelsPerUnit() const;

    void paintEvent(QPaintEvent* event) final;
    void changeEvent(QEvent* event) override;

private:
    void paintNoData(QPainter& painter);
    QColor fillColor() const;
    void setUpPainter(QPainter& painter) const;
    const QPixmap& staticLayer(qreal devicePixelRatio);

    QSizeF m_logicalSize;
    QColor m_background;
    bool m_noData = false;

    // The static layer and what it was drawn for.
    QPixmap m_layer;
    QColor m_layerFill;
    bool m_layerEnabled = true;
    bool m_layerStale = true;
};

} // namespace instruments
