/*
 * Paints an opaque panel background with a rectangular bevelled bezel round its edge, a dark plate
 * inside it and a screw near each corner, for other widgets to sit on.
 */
#include "instruments/console_panel.h"

#include "instruments/instrument_style.h"
#include "scale_util.h"

#include <QPainter>

namespace instruments {

namespace {
constexpr int kEdge = 6;
} // namespace

ConsolePanel::ConsolePanel(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, style::panelBlack);
    pal.setColor(QPalette::WindowText, style::marking);
    setPalette(pal);
    // Margins of 14 pixels keep a layout's children off the 6-pixel bezel.
    setContentsMargins(kEdge + 8, kEdge + 8, kEdge + 8, kEdge + 8);
}

void ConsolePanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), style::panelBlack);
    detail::drawRectBezel(painter, QRectF(rect()), kEdge, 6);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style::panelBlack);
    const QRectF plate = QRectF(rect()).adjusted(kEdge, kEdge, -kEdge, -kEdge);
    painter.drawRoundedRect(plate, 3, 3);
    const qreal r = 3.5;
    const qreal inset = kEdge + 7;
    const QRectF screws = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // Each screw gets its own slot angle so the four don't look identical.
    detail::drawScrew(painter, screws.topLeft(), r, 30);
    detail::drawScrew(painter, screws.topRight(), r, 75);
    detail::drawScrew(painter, screws.bottomLeft(), r, 120);
    detail::drawScrew(painter, screws.bottomRight(), r, 10);
}

} // namespace instruments
