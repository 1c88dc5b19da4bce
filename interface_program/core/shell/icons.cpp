/*
 * Draws every picture at run time with QPainter: each glyph paints inside a 32 × 32 unit square,
 * and render() scales that square to the pixel size asked for. An Ink holds the colours of one
 * look, so one glyph yields the normal, highlighted and disabled images. IconSet finds glyphs by
 * name in one static map; menu names first pass through an alias table, so menu and toolbar
 * pictures share drawings.
 */
#include "core/shell/icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <functional>
#include <map>

namespace vantor {

namespace {

// Colours of one look of an image.
struct Ink {
    QColor line;    // outlines and strokes
    QColor fill;    // main surfaces
    QColor accent;  // the coloured part (needle, record dot, …)
    QColor paper;   // light surfaces
};

// The three looks: normal, the brighter one QIcon::Active uses, and greys for disabled.
Ink normalInk() { return {QColor(20, 40, 90), QColor(70, 120, 200), QColor(200, 30, 30), QColor(250, 250, 240)}; }
Ink highlightInk() { return {QColor(0, 60, 160), QColor(90, 160, 255), QColor(255, 60, 40), QColor(255, 255, 255)}; }
Ink disabledInk() { return {QColor(140, 140, 140), QColor(185, 185, 185), QColor(160, 160, 160), QColor(225, 225, 225)}; }

using Glyph = std::function<void(QPainter&, const Ink&)>;

// A dial of radius 13 around the centre (16, 16), with a needle of two triangles meeting on the
// line y = 16: north in the accent colour, south in the fill.
void compassGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.paper);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    const QPointF north[] = {{16, 4}, {20, 16}, {12, 16}};
    const QPointF south[] = {{16, 28}, {20, 16}, {12, 16}};
    p.setPen(QPen(k.line, 1));
    p.setBrush(k.accent);
    p.drawPolygon(north, 3);
    p.setBrush(k.fill);
    p.drawPolygon(south, 3);
    p.setBrush(k.line);
    p.drawEllipse(QPointF(16, 16), 1.8, 1.8);
}

// A sheet with three lines of text; the first line begins with a short accent dash.
void nmeaGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.paper);
    p.drawRoundedRect(QRectF(4, 5, 24, 22), 3, 3);
    p.setPen(QPen(k.accent, 2));
    p.drawLine(QPointF(8, 11), QPointF(11, 11));
    p.setPen(QPen(k.fill, 2));
    p.drawLine(QPointF(13, 11), QPointF(24, 11));
    p.drawLine(QPointF(8, 16), QPointF(22, 16));
    p.drawLine(QPointF(8, 21), QPointF(19, 21));
}

void logGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.paper);
    p.drawRect(QRectF(7, 3, 19, 26));
    p.setBrush(k.fill);
    p.drawRect(QRectF(4, 3, 4, 26));
    p.setPen(QPen(k.fill, 1.5));
    // Five ruled lines, at y = 9, 13, 17, 21 and 25.
    for (int y = 9; y <= 25; y += 4)
        p.drawLine(QPointF(11, y), QPointF(23, y));
}

void propertiesGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 2));
    // Knob x positions of the three sliders at y = 8, 16 and 24; the middle knob takes the accent
    // colour.
    const qreal knobs[] = {10, 22, 15};
    for (int i = 0; i < 3; ++i) {
        const qreal y = 8 + i * 8;
        p.drawLine(QPointF(4, y), QPointF(28, y));
        p.setBrush(i == 1 ? k.accent : k.fill);
        p.drawEllipse(QPointF(knobs[i], y), 3.2, 3.2);
    }
}

void resetGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.fill, 4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree: the arc starts at 100° and runs 290°
    // counter-clockwise, leaving a 70° gap at the upper right; the arrowhead sits at the arc's
    // 100° end.
    p.drawArc(QRectF(5, 5, 22, 22), 100 * 16, 290 * 16);
    const QPointF head[] = {{17, 1}, {17, 11}, {10, 6}};
    p.setPen(QPen(k.line, 1));
    p.setBrush(k.accent);
    p.drawPolygon(head, 3);
}

void pulseGlyph(QPainter& p, const Ink& k, bool continuous)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.paper);
    p.drawRoundedRect(QRectF(3, 5, 26, 22), 3, 3);
    p.setPen(QPen(continuous ? k.fill : k.accent, 2.2));
    p.setBrush(Qt::NoBrush);
    if (continuous) {
        // A sine of amplitude 6 about y = 16, advancing 0.55 rad per unit from x = 5 to 27, almost
        // two full cycles.
        QPainterPath wave(QPointF(5, 16));
        for (int x = 5; x <= 27; ++x)
            wave.lineTo(x, 16 - 6 * std::sin((x - 5) * 0.55));
        p.drawPath(wave);
    } else {
        // Otherwise a single square pulse, raised from y = 22 to 10 between x = 13 and 19.
        const QPointF pulse[] = {{5, 22}, {13, 22}, {13, 10}, {19, 10}, {19, 22}, {27, 22}};
        p.drawPolyline(pulse, 6);
    }
}

void recordGlyph(QPainter& p, const Ink& k, bool on)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.paper);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    p.setPen(Qt::NoPen);
    // Off shows the fill colour lightened by factor 130 instead of the accent dot.
    p.setBrush(on ? k.accent : k.fill.lighter(130));
    p.drawEllipse(QPointF(16, 16), 7, 7);
}

void importGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.paper);
    p.drawRect(QRectF(4, 18, 24, 10));
    p.setPen(QPen(k.fill, 3));
    p.drawLine(QPointF(16, 3), QPointF(16, 18));
    const QPointF head[] = {{10, 13}, {22, 13}, {16, 21}};
    p.setPen(Qt::NoPen);
    p.setBrush(k.fill);
    p.drawPolygon(head, 3);
}

void connectGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.fill);
    p.drawRoundedRect(QRectF(4, 11, 10, 10), 2, 2);
    p.drawRoundedRect(QRectF(18, 11, 10, 10), 2, 2);
    p.drawLine(QPointF(1, 16), QPointF(4, 16));
    p.drawLine(QPointF(28, 16), QPointF(31, 16));
    p.setPen(QPen(k.accent, 2));
    p.drawLine(QPointF(14, 14), QPointF(18, 14));
    p.drawLine(QPointF(14, 18), QPointF(18, 18));
}

void testGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.fill, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF tick[] = {{6, 17}, {13, 24}, {26, 8}};
    p.drawPolyline(tick, 3);
}

void helpGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 2));
    p.setBrush(k.fill);
    p.drawEllipse(QPointF(16, 16), 13, 13);
    QFont f;
    f.setBold(true);
    // The pixel size is measured in the 32-unit square, so the question mark scales with the icon
    // just as the strokes do.
    f.setPixelSize(20);
    p.setFont(f);
    p.setPen(k.paper);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, "?");
}

void ltGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.fill, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF arrow[] = {{22, 6}, {10, 16}, {22, 26}};
    p.drawPolyline(arrow, 3);
}

void zrefGlyph(QPainter& p, const Ink& k)
{
    QFont f;
    f.setBold(true);
    f.setPixelSize(24);
    p.setFont(f);
    p.setPen(k.line);
    p.drawText(QRectF(0, 2, 22, 28), Qt::AlignCenter, "Z");
    p.setPen(QPen(k.accent, 3));
    p.drawLine(QPointF(26, 4), QPointF(26, 26));
    const QPointF head[] = {{21, 21}, {31, 21}, {26, 29}};
    p.setPen(Qt::NoPen);
    p.setBrush(k.accent);
    p.drawPolygon(head, 3);
}

void magnetGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.accent, 7, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    // The lower half of a 20-unit circle (starting at 180°, 180° long) forms the magnet's U; the
    // straight legs rise to y = 8, and paper-coloured strokes above them make the pole tips.
    p.drawArc(QRectF(6, 8, 20, 20), 180 * 16, 180 * 16);
    p.drawLine(QPointF(6, 18), QPointF(6, 8));
    p.drawLine(QPointF(26, 18), QPointF(26, 8));
    p.setPen(QPen(k.paper, 7, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(QPointF(6, 8), QPointF(6, 3));
    p.drawLine(QPointF(26, 8), QPointF(26, 3));
}

void searchGlyph(QPainter& p, const Ink& k)
{
    p.setPen(QPen(k.line, 3));
    p.setBrush(k.paper);
    p.drawEllipse(QPointF(13, 13), 8, 8);
    p.setPen(QPen(k.fill, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19, 19), QPointF(28, 28));
}

const std::map<QString, Glyph>& glyphs()
{
    // Toolbar names and the menu-only names ZReference, Magnet and Search share one map;
    // Sample/Run and Off/On are each one glyph drawn with a flag.
    static const std::map<QString, Glyph> all{
        {image::Compass, compassGlyph},
        {image::Nmea, nmeaGlyph},
        {image::Log, logGlyph},
        {image::Properties, propertiesGlyph},
        {image::Reset, resetGlyph},
        {image::Sample, [](QPainter& p, const Ink& k) { pulseGlyph(p, k, false); }},
        {image::Run, [](QPainter& p, const Ink& k) { pulseGlyph(p, k, true); }},
        {image::Off, [](QPainter& p, const Ink& k) { recordGlyph(p, k, false); }},
        {image::On, [](QPainter& p, const Ink& k) { recordGlyph(p, k, true); }},
        {image::Import, importGlyph},
        {image::Connect, connectGlyph},
        {image::Test, testGlyph},
        {image::Help, helpGlyph},
        {image::Lt, ltGlyph},
        {picture::ZReference, zrefGlyph},
        {picture::Magnet, magnetGlyph},
        {picture::Search, searchGlyph},
    };
    return all;
}

QPixmap render(const Glyph& glyph, int size, const Ink& ink)
{
    QPixmap pm(size, size);
    // Transparent first, so whatever the glyph leaves unpainted stays clear in the icon.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // Maps the glyph's 32-unit square onto `size` pixels; a 16-pixel menu picture, for example, is
    // drawn at scale 0.5.
    p.scale(size / 32.0, size / 32.0);
    glyph(p, ink);
    return pm;
}

QString glyphName(const QString& menuName)
{
    // Menu names with a toolbar twin map to the toolbar name; any other name is looked up
    // unchanged.
    static const std::map<QString, QString> aliases{
        {picture::Compass, image::Compass}, {picture::Nmea, image::Nmea},     {picture::Properties, image::Properties},
        {picture::Reset, image::Reset},     {picture::Help, image::Help},     {picture::Log, image::Log}};
    const auto it = aliases.find(menuName);
    return it == aliases.end() ? menuName : it->second;
}

}  // namespace

QIcon IconSet::programIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48, 64})
        icon.addPixmap(render(compassGlyph, size, normalInk()));
    return icon;
}

bool IconSet::hasToolbarImage(const QString& name)
{
    return glyphs().count(name) != 0;
}

QIcon IconSet::toolbarImage(const QString& name)
{
    const auto it = glyphs().find(name);
    if (it == glyphs().end())
        return {};
    QIcon icon;
    // Each of the 24 and 32 pixel sizes gets all three looks, six pixmaps in all; an unknown name
    // gives a null icon.
    for (int size : {24, 32}) {
        icon.addPixmap(render(it->second, size, normalInk()), QIcon::Normal);
        icon.addPixmap(render(it->second, size, highlightInk()), QIcon::Active);
        icon.addPixmap(render(it->second, size, disabledInk()), QIcon::Disabled);
    }
    return icon;
}

QIcon IconSet::menuPicture(const QString& name)
{
    const auto it = glyphs().find(glyphName(name));
    if (it == glyphs().end())
        return {};
    QIcon icon;
    // Menu pictures have no highlighted look, only normal and disabled at 16 pixels.
    icon.addPixmap(render(it->second, 16, normalInk()), QIcon::Normal);
    icon.addPixmap(render(it->second, 16, disabledInk()), QIcon::Disabled);
    return icon;
}

QPixmap IconSet::bandBackground(const QSize& size)
{
    // An empty size would give a null pixmap that cannot be painted on, so 1 × 1 is used instead.
    QPixmap pm(size.isEmpty() ? QSize(1, 1) : size);
    QPainter p(&pm);
    // The gradient runs corner to corner, light at both ends and bluer in the middle.
    QLinearGradient g(0, 0, pm.width(), pm.height());
    g.setColorAt(0, QColor(236, 238, 246));
    g.setColorAt(0.5, QColor(212, 220, 238));
    g.setColorAt(1, QColor(236, 238, 246));
    p.fillRect(pm.rect(), g);
    p.setPen(QColor(255, 255, 255, 90));
    // Faint white 45° stripes every 9 pixels; each stripe runs one full height to the right, so
    // starting at x = −height lets the first stripes reach the left edge. With height 20, x = −20
    // draws a line from (−20, 20) to (0, 0).
    for (int x = -pm.height(); x < pm.width(); x += 9)
        p.drawLine(x, pm.height(), x + pm.height(), 0);
    return pm;
}

}  // namespace vantor
