#include "instruments/instrument_widget.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPainter>

#include "instruments/instrument_style.h"

namespace instruments {

InstrumentWidget::InstrumentWidget(QSizeF logicalSize, QWidget* parent)
    : QWidget(parent), m_logicalSize(logicalSize)
{
    // Every pixel is painted each time: Qt need not erase first, which is
    // what keeps 20 updates a second free of flicker.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void InstrumentWidget::setBackgroundColor(const QColor& color)
{
    if (color == m_background)
        return;
    m_background = color;
    invalidateBackground();
}

void InstrumentWidget::setNoData(bool noData)
{
    if (noData == m_noData)
        return;
    m_noData = noData;
    update();
}

QSize InstrumentWidget::sizeHint() const
{
    return m_logicalSize.toSize();
}

QSize InstrumentWidget::minimumSizeHint() const
{
    return (m_logicalSize / 4).toSize();
}

void InstrumentWidget::setLogicalSize(QSizeF size)
{
    if (size == m_logicalSize || size.isEmpty())
        return;
    m_logicalSize = size;
    updateGeometry();
    invalidateBackground();
}

QRectF InstrumentWidget::logicalRect() const
{
    return {-m_logicalSize.width() / 2, -m_logicalSize.height() / 2, m_logicalSize.width(),
            m_logicalSize.height()};
}

void InstrumentWidget::paintBackground(QPainter&)
{
}

void InstrumentWidget::invalidateBackground()
{
    m_layerStale = true;
    update();
}

qreal InstrumentWidget::pixelsPerUnit() const
{
    if (width() <= 0 || height() <= 0)
        return 0;
    return qMin(width() / m_logicalSize.width(), height() / m_logicalSize.height()) * devicePixelRatioF();
}

QColor InstrumentWidget::fillColor() const
{
    return m_background.isValid() ? m_background : palette().color(QPalette::Window);
}

void InstrumentWidget::setUpPainter(QPainter& painter) const
{
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    const qreal scale = qMin(width() / m_logicalSize.width(), height() / m_logicalSize.height());
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
}

const QPixmap& InstrumentWidget::staticLayer(qreal devicePixelRatio)
{
    // The key is checked here rather than trusted to events: a palette
    // inherited from an ancestor or a render() into an image of another
    // ratio must not show a stale layer.
    const QSize pixels = (QSizeF(size()) * devicePixelRatio).toSize();
    const QColor fill = fillColor();
    if (!m_layerStale && m_layer.size() == pixels && m_layer.devicePixelRatio() == devicePixelRatio
        && m_layerFill == fill && m_layerEnabled == isEnabled())
        return m_layer;

    m_layer = QPixmap(pixels);
    m_layer.setDevicePixelRatio(devicePixelRatio);
    m_layerFill = fill;
    m_layerEnabled = isEnabled();
    m_layerStale = false;
    QPainter painter(&m_layer);
    painter.fillRect(rect(), fill);
    setUpPainter(painter);
    paintBackground(painter);
    return m_layer;
}

void InstrumentWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (width() <= 0 || height() <= 0)
        return;
    // The layer is a copy at device resolution: only where it lands pixel
    // for pixel. A printer, a picture or a scaling painter (a widget drawn
    // into a zoomed view) get the static layer drawn afresh, as sharp as
    // the rest.
    const QPaintEngine* engine = painter.paintEngine();
    const qreal ratio = engine->paintDevice()->devicePixelRatioF();
    const QTransform toDevice = painter.deviceTransform();
    if (engine->type() == QPaintEngine::Raster && toDevice.type() <= QTransform::TxScale
        && qFuzzyCompare(toDevice.m11(), ratio) && qFuzzyCompare(toDevice.m22(), ratio)) {
        painter.drawPixmap(0, 0, staticLayer(ratio));
        setUpPainter(painter);
    } else {
        painter.fillRect(rect(), fillColor());
        setUpPainter(painter);
        painter.save();
        paintBackground(painter);
        painter.restore();
    }
    paintInstrument(painter);
    if (m_noData)
        paintNoData(painter);
}

void InstrumentWidget::paintNoData(QPainter& painter)
{
    const QRectF all = logicalRect();
    painter.fillRect(all, style::noDataShade);
    const qreal w = all.width() * 0.62;
    const qreal h = all.height() * 0.13;
    const QRectF flag(-w / 2, -h / 2, w, h);
    painter.setPen(QPen(style::aircraftOutline, 1));
    painter.setBrush(style::warningFlag);
    painter.drawRect(flag);
    painter.setPen(style::marking);
    painter.setFont(style::font(style::FontRole::Caption, h * 0.62));
    painter.drawText(flag, Qt::AlignCenter, QStringLiteral("NO DATA"));
}

void InstrumentWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        invalidateBackground();
    QWidget::changeEvent(event);
}

} // namespace instruments
