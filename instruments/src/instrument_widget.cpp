/*
 * Base for the instruments: it fills the widget with a background colour. It then maps a logical
 * rectangle centred on the origin onto the widget at a uniform scale, and the subclass paints in
 * those units. A no-data overlay can be laid over the result, and the size hints follow the
 * logical size.
 */
#include "instruments/instrument_widget.h"

#include <QEvent>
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
    update();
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
    // A quarter of the logical size: 200 by 200 gives 50 by 50.
    return (m_logicalSize / 4).toSize();
}

void InstrumentWidget::setLogicalSize(QSizeF size)
{
    if (size == m_logicalSize || size.isEmpty())
        return;
    m_logicalSize = size;
    // The size hints depend on the logical size, so layouts are told to look again.
    updateGeometry();
    update();
}

QRectF InstrumentWidget::logicalRect() const
{
    return {-m_logicalSize.width() / 2, -m_logicalSize.height() / 2, m_logicalSize.width(),
            m_logicalSize.height()};
}

void InstrumentWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An invalid background colour falls back to the palette's Window colour.
    painter.fillRect(rect(), m_background.isValid() ? m_background : palette().color(QPalette::Window));
    if (width() <= 0 || height() <= 0)
        return;
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing
                           | QPainter::SmoothPixmapTransform);
    // The smaller ratio fits the whole logical rect: a 400 by 300 widget and a 200 by 200 logical
    // size give 1.5, centred, with 50-pixel bands of background left and right.
    const qreal scale = qMin(width() / m_logicalSize.width(), height() / m_logicalSize.height());
    painter.translate(width() / 2.0, height() / 2.0);
    painter.scale(scale, scale);
    paintInstrument(painter);
    if (m_noData)
        paintNoData(painter);
}

void InstrumentWidget::paintNoData(QPainter& painter)
{
    const QRectF all = logicalRect();
    painter.fillRect(all, style::noDataShade);
    // The flag is sized from the logical rect, so it scales with the instrument.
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
    // Enabled and palette changes alter what the paint draws, so both repaint.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        update();
    QWidget::changeEvent(event);
}

} // namespace instruments
