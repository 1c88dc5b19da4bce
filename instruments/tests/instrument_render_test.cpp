// Rendering: every instrument paints its whole area at any size without a
// warning, the moving parts visibly move, what is drawn once and kept is
// drawn again when what it shows changes, and a change too small to see
// does not redraw.

#include "instruments/angular_gauge.h"
#include "instruments/attitude_indicator.h"
#include "instruments/compass_dial.h"
#include "instruments/console_panel.h"
#include "instruments/heading_indicator.h"
#include "instruments/seven_segment_display.h"
#include "instruments/sliding_scale.h"

#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <functional>
#include <memory>

using namespace instruments;

namespace {

constexpr QRgb kUnpainted = 0xFFFF00FF; // magenta: no instrument uses it

QImage render(QWidget& widget, QSize size)
{
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32);
    image.fill(kUnpainted);
    widget.render(&image);
    return image;
}

// Share of pixels in `region` that differ clearly between two images.
double changedShare(const QImage& a, const QImage& b, const QRect& region)
{
    int changed = 0;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        for (int x = region.left(); x <= region.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 90)
                ++changed;
        }
    }
    return static_cast<double>(changed) / (region.width() * region.height());
}

bool isSky(QRgb p)
{
    return qBlue(p) > qRed(p) + 40;
}

bool isGround(QRgb p)
{
    return qRed(p) > qBlue(p) + 30;
}

using Factory = std::function<std::unique_ptr<QWidget>()>;

Factory factoryFor(const QString& name)
{
    if (name == QLatin1String("heading"))
        return [] {
            auto w = std::make_unique<HeadingIndicator>();
            w->setHeading(123.4);
            return w;
        };
    if (name == QLatin1String("attitude"))
        return [] {
            auto w = std::make_unique<AttitudeIndicator>();
            w->setAttitude(12, -25);
            return w;
        };
    if (name == QLatin1String("attitude disabled"))
        return [] {
            auto w = std::make_unique<AttitudeIndicator>();
            w->setEnabled(false);
            return w;
        };
    if (name == QLatin1String("gauge"))
        return [] {
            auto w = std::make_unique<AngularGauge>();
            w->setRange(-90, 90);
            w->setTitle(QStringLiteral("Roll"));
            w->setUnits(QStringLiteral("Degrees"));
            w->setCurrentMax(20);
            w->setCurrentMin(-20);
            w->setValue(33);
            return w;
        };
    if (name == QLatin1String("sliding scale"))
        return [] {
            auto w = std::make_unique<SlidingScale>();
            w->setTitle(QStringLiteral("Pitch"));
            w->setValue(-12.5);
            return w;
        };
    if (name == QLatin1String("compass dial"))
        return [] {
            auto w = std::make_unique<CompassDial>();
            w->setAzimuth(222);
            return w;
        };
    if (name == QLatin1String("seven segment"))
        return [] {
            auto w = std::make_unique<SevenSegmentDisplay>();
            w->setValue(-47);
            return w;
        };
    return [] { return std::make_unique<ConsolePanel>(); };
}

// A change to what an instrument's kept static layer shows (or to what it
// was drawn for), applied to a widget. Returns the size to render at next.
QSize applyChange(QWidget& widget, const QString& change)
{
    auto& instrument = static_cast<InstrumentWidget&>(widget);
    if (change == QLatin1String("resize"))
        return {260, 180};
    if (change == QLatin1String("palette")) {
        QPalette p = widget.palette();
        p.setColor(QPalette::Window, QColor(20, 160, 60));
        widget.setPalette(p);
    } else if (change == QLatin1String("parent palette")) {
        // Inherited: the widget's own palette is not set.
        QPalette p = widget.parentWidget()->palette();
        p.setColor(QPalette::Window, QColor(20, 160, 60));
        widget.parentWidget()->setPalette(p);
    } else if (change == QLatin1String("disabled")) {
        // A disabled widget takes its colours from the disabled group.
        QPalette p = widget.palette();
        p.setColor(QPalette::Disabled, QPalette::Window, QColor(160, 20, 160));
        widget.setPalette(p);
        return {200, 200}; // the palette alone changes nothing yet
    } else if (change == QLatin1String("background")) {
        instrument.setBackgroundColor(QColor(30, 60, 200));
    } else if (change == QLatin1String("title")) {
        if (auto* g = qobject_cast<AngularGauge*>(&widget))
            g->setTitle(QStringLiteral("Bank"));
        else
            qobject_cast<SlidingScale*>(&widget)->setTitle(QStringLiteral("Nose"));
    } else if (change == QLatin1String("units")) {
        qobject_cast<AngularGauge*>(&widget)->setUnits(QStringLiteral("Mils"));
    } else if (change == QLatin1String("range")) {
        qobject_cast<AngularGauge*>(&widget)->setRange(-180, 180);
    } else if (change == QLatin1String("sweep")) {
        qobject_cast<AngularGauge*>(&widget)->setSweep(300);
    } else if (change == QLatin1String("marker")) {
        qobject_cast<AngularGauge*>(&widget)->setCurrentMax(60);
    } else if (change == QLatin1String("markers hidden")) {
        qobject_cast<AngularGauge*>(&widget)->setMarkersVisible(false);
    } else if (change == QLatin1String("digit count")) {
        qobject_cast<SevenSegmentDisplay*>(&widget)->setDigitCount(5);
    }
    return {200, 200};
}


} // namespace

class InstrumentRenderTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void rendersWholeAreaAtAnySize_data();
    void rendersWholeAreaAtAnySize();
    void cardTurnsWithHeading();
    void headingJustShortOfNorth();
    void horizon_data();
    void horizon();
    void disabledAttitudeShowsFlag();
    void needlesMove_data();
    void needlesMove();
    void tapeSlides();
    void segmentsLight();
    void staticLayerFollowsChanges_data();
    void staticLayerFollowsChanges();
    void changeTooSmallToSeeWaits_data();
    void changeTooSmallToSeeWaits();
};

void InstrumentRenderTest::init()
{
    // Painter misuse (a bad transform, an inactive painter) shows up only
    // as a warning; here it fails the test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^(?!This plugin does not support).*")));
}

void InstrumentRenderTest::rendersWholeAreaAtAnySize_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QSize>("size");
    const QString names[] = {QStringLiteral("heading"),       QStringLiteral("attitude"),
                             QStringLiteral("attitude disabled"), QStringLiteral("gauge"),
                             QStringLiteral("sliding scale"), QStringLiteral("compass dial"),
                             QStringLiteral("seven segment"), QStringLiteral("console panel")};
    const QSize sizes[] = {{1, 1}, {16, 16}, {64, 64}, {200, 200}, {333, 120}, {90, 400}, {1000, 1000}};
    for (const QString& name : names) {
        for (const QSize& size : sizes) {
            QTest::addRow("%s %dx%d", qPrintable(name), size.width(), size.height()) << name << size;
        }
    }
}

void InstrumentRenderTest::rendersWholeAreaAtAnySize()
{
    QFETCH(QString, instrument);
    QFETCH(QSize, size);
    auto widget = factoryFor(instrument)();
    const QImage image = render(*widget, size);
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Every pixel painted each time: nothing of what was below
            // shows through, which is what keeps updates free of flicker.
            if (line[x] == kUnpainted)
                QFAIL(qPrintable(QStringLiteral("unpainted pixel at %1,%2").arg(x).arg(y)));
            if (colours.size() <= 8)
                colours.insert(line[x]);
        }
    }
    if (size.width() >= 16)
        QVERIFY2(colours.size() > 8, "the instrument should draw more than a plain fill");
}

void InstrumentRenderTest::cardTurnsWithHeading()
{
    HeadingIndicator h;
    h.setHeading(0);
    const QImage north = render(h, {240, 240});
    h.setHeading(90);
    const QImage east = render(h, {240, 240});
    // Where the "N" stood under the lubber line, an "E" stands now.
    const QRect topLabel(104, 34, 32, 28);
    QVERIFY2(changedShare(north, east, topLabel) > 0.10, "card did not turn at the top");
    // The fixed aircraft symbol in the middle does not move.
    const QRect aircraft(110, 95, 20, 30);
    QCOMPARE(changedShare(north, east, aircraft), 0.0);
    // A full turn is the same picture as none.
    h.setHeading(360);
    QCOMPARE(render(h, {240, 240}), north);
}

void InstrumentRenderTest::headingJustShortOfNorth()
{
    // The orange "N" stands under the lubber line at 0; at 359.7 the card
    // has turned a third of a degree clockwise, so the N sits just right
    // of it (about 1.6 pixels at this size), and at 0.3 just left.
    HeadingIndicator h;
    const QSize size(1000, 1000);
    const QRect nGlyph(440, 180, 120, 60); // the lower part of the N
    auto centroidX = [&](double heading) {
        h.setHeading(heading);
        const QImage image = render(h, size);
        double sum = 0;
        double weight = 0;
        for (int y = nGlyph.top(); y <= nGlyph.bottom(); ++y) {
            for (int x = nGlyph.left(); x <= nGlyph.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                if (qRed(p) > 60 && qBlue(p) < 40) { // orange, dimmed or not
                    sum += x * qRed(p);
                    weight += qRed(p);
                }
            }
        }
        return weight > 0 ? sum / weight : -1.0;
    };
    const double north = centroidX(0);
    QVERIFY(std::abs(north - 499.5) < 1); // centred under the lubber line
    QVERIFY2(centroidX(359.7) > north + 1, "359.7 should stand just right of north");
    QVERIFY2(centroidX(0.3) < north - 1, "0.3 should stand just left of north");
    QVERIFY(centroidX(359.7) < north + 3);
}

void InstrumentRenderTest::horizon_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("roll");
    QTest::addColumn<QPoint>("probe"); // logical, from the centre of a 200x200 face
    QTest::addColumn<bool>("sky");
    // Left of the ladder and clear of the aircraft symbol's wings.
    QTest::newRow("level: above is sky") << 0.0 << 0.0 << QPoint(-55, -20) << true;
    QTest::newRow("level: below is ground") << 0.0 << 0.0 << QPoint(-55, 20) << false;
    QTest::newRow("level: right below is ground") << 0.0 << 0.0 << QPoint(55, 20) << false;
    QTest::newRow("nose up: below is sky") << 20.0 << 0.0 << QPoint(-55, 20) << true;
    QTest::newRow("nose down: above is ground") << -20.0 << 0.0 << QPoint(-55, -20) << false;
    QTest::newRow("right bank: lower left is sky") << 0.0 << 45.0 << QPoint(-55, 20) << true;
    QTest::newRow("right bank: upper right is ground") << 0.0 << 45.0 << QPoint(55, -20) << false;
    QTest::newRow("left bank: lower right is sky") << 0.0 << -45.0 << QPoint(55, 20) << true;
    QTest::newRow("inverted: above is ground") << 0.0 << 180.0 << QPoint(-55, -20) << false;
}

void InstrumentRenderTest::horizon()
{
    QFETCH(double, pitch);
    QFETCH(double, roll);
    QFETCH(QPoint, probe);
    QFETCH(bool, sky);
    AttitudeIndicator a;
    a.setAttitude(pitch, roll);
    const QImage image = render(a, {200, 200});
    const QRgb p = image.pixel(QPoint(100, 100) + probe);
    QVERIFY2(sky ? isSky(p) : isGround(p), qPrintable(QStringLiteral("colour %1").arg(p, 8, 16)));
}

void InstrumentRenderTest::disabledAttitudeShowsFlag()
{
    AttitudeIndicator a;
    const QImage live = render(a, {200, 200});
    a.setEnabled(false);
    const QImage frozen = render(a, {200, 200});
    // Same level horizon, plus the "OFF" flag at the upper left.
    const QRect flag(44, 55, 30, 15);
    QVERIFY(changedShare(live, frozen, flag) > 0.3);
    QCOMPARE(changedShare(live, frozen, QRect(120, 120, 40, 40)), 0.0);
}

void InstrumentRenderTest::needlesMove_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<QRect>("where"); // where the pointer is at `to`
    QTest::newRow("compass dial north to east") << QStringLiteral("compass dial") << 0.0 << 90.0
                                                << QRect(130, 95, 40, 10);
    QTest::newRow("gauge 0 to 90") << QStringLiteral("gauge") << 0.0 << 90.0 << QRect(130, 95, 40, 10);
    QTest::newRow("gauge 0 to -90") << QStringLiteral("gauge") << 0.0 << -90.0 << QRect(30, 95, 40, 10);
}

void InstrumentRenderTest::needlesMove()
{
    QFETCH(QString, instrument);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(QRect, where);
    std::unique_ptr<QWidget> widget;
    std::function<void(double)> set;
    if (instrument == QLatin1String("gauge")) {
        auto* g = new AngularGauge;
        g->setRange(-90, 90);
        g->setSweep(180);
        set = [g](double v) { g->setValue(v); };
        widget.reset(g);
    } else {
        auto* d = new CompassDial;
        set = [d](double v) { d->setAzimuth(v); };
        widget.reset(d);
    }
    set(from);
    const QImage before = render(*widget, {200, 200});
    set(to);
    const QImage after = render(*widget, {200, 200});
    QVERIFY(changedShare(before, after, where) > 0.2);
    // The pointer left where it was: straight up from the hub.
    QVERIFY(changedShare(before, after, QRect(96, 40, 8, 40)) > 0.2);
}

void InstrumentRenderTest::tapeSlides()
{
    SlidingScale s;
    s.setValue(0);
    const QImage zero = render(s, {100, 240});
    s.setValue(7);
    const QImage seven = render(s, {100, 240});
    const QRect tape(25, 40, 58, 180);
    QVERIFY(changedShare(zero, seven, tape) > 0.02);
    // The title and the frame stay.
    QCOMPARE(changedShare(zero, seven, QRect(20, 8, 60, 20)), 0.0);
}

void InstrumentRenderTest::segmentsLight()
{
    SevenSegmentDisplay d;
    d.setValue(111);
    const QImage ones = render(d, d.sizeHint());
    d.setValue(888);
    const QImage eights = render(d, d.sizeHint());
    auto lit = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGreen(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) < 100)
                    ++n;
        return n;
    };
    QVERIFY(lit(ones) > 0);
    QVERIFY(lit(eights) > 2 * lit(ones));
}

void InstrumentRenderTest::staticLayerFollowsChanges_data()
{
    QTest::addColumn<QString>("instrument");
    QTest::addColumn<QString>("change");
    const QString all[] = {QStringLiteral("heading"), QStringLiteral("attitude"), QStringLiteral("gauge"),
                           QStringLiteral("sliding scale"), QStringLiteral("compass dial"),
                           QStringLiteral("seven segment")};
    for (const QString& name : all) {
        for (const char* change : {"resize", "palette", "parent palette", "disabled", "background"})
            QTest::addRow("%s: %s", qPrintable(name), change) << name << QString::fromLatin1(change);
    }
    for (const char* change : {"title", "units", "range", "sweep", "marker", "markers hidden"})
        QTest::addRow("gauge: %s", change) << QStringLiteral("gauge") << QString::fromLatin1(change);
    QTest::newRow("sliding scale: title") << QStringLiteral("sliding scale") << QStringLiteral("title");
    QTest::newRow("seven segment: digit count") << QStringLiteral("seven segment") << QStringLiteral("digit count");
}

void InstrumentRenderTest::staticLayerFollowsChanges()
{
    QFETCH(QString, instrument);
    QFETCH(QString, change);
    const Factory make = factoryFor(instrument);
    auto fresh = [&] {
        auto parent = std::make_unique<QWidget>();
        make().release()->setParent(parent.get());
        return parent;
    };
    auto instrumentIn = [](QWidget& parent) { return parent.findChild<InstrumentWidget*>(); };

    // One that has drawn (and kept) its static layer before the change...
    auto used = fresh();
    const QImage before = render(*instrumentIn(*used), {200, 200});
    const QSize size = applyChange(*instrumentIn(*used), change);
    if (change == QLatin1String("disabled"))
        instrumentIn(*used)->setEnabled(false);
    const QImage after = render(*instrumentIn(*used), size);

    // ...must look like one that meets the change first.
    auto unused = fresh();
    applyChange(*instrumentIn(*unused), change);
    if (change == QLatin1String("disabled"))
        instrumentIn(*unused)->setEnabled(false);
    const QImage expected = render(*instrumentIn(*unused), size);

    QVERIFY2(after != before, "the change should show");
    QCOMPARE(after, expected);
}

void InstrumentRenderTest::changeTooSmallToSeeWaits_data()
{
    QTest::addColumn<QString>("instrument");
    // A step that moves the part by about a twentieth of a pixel at one
    // pixel per logical unit.
    QTest::addColumn<double>("step");
    QTest::newRow("gauge") << QStringLiteral("gauge") << 0.01;           // 2.7 deg per unit, 79 long
    QTest::newRow("compass dial") << QStringLiteral("compass dial") << 0.03; // 76 long
    QTest::newRow("heading") << QStringLiteral("heading") << 0.03;       // card 84 across
    QTest::newRow("sliding scale") << QStringLiteral("sliding scale") << 0.01; // 50 units over 194
}

void InstrumentRenderTest::changeTooSmallToSeeWaits()
{
    QFETCH(QString, instrument);
    QFETCH(double, step);
    std::unique_ptr<InstrumentWidget> widget;
    std::function<void(double)> set;
    std::function<double()> held;
    if (instrument == QLatin1String("gauge")) {
        auto* g = new AngularGauge;
        set = [g](double v) { g->setValue(v); };
        held = [g] { return g->value(); };
        widget.reset(g);
    } else if (instrument == QLatin1String("compass dial")) {
        auto* d = new CompassDial;
        set = [d](double v) { d->setAzimuth(v); };
        held = [d] { return d->azimuth(); };
        widget.reset(d);
    } else if (instrument == QLatin1String("heading")) {
        auto* h = new HeadingIndicator;
        set = [h](double v) { h->setHeading(v); };
        held = [h] { return h->heading(); };
        widget.reset(h);
    } else {
        auto* s = new SlidingScale;
        set = [s](double v) { s->setValue(v); };
        held = [s] { return s->value(); };
        widget.reset(s);
    }
    widget->resize(widget->logicalSize().toSize()); // a pixel per unit
    set(40);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget.get()));
    int paints = 0;
    struct PaintCounter : QObject {
        int* count;
        explicit PaintCounter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++*count;
            return false;
        }
    } counter(&paints);
    widget->installEventFilter(&counter);
    QCoreApplication::sendPostedEvents();
    paints = 0;

    // One small step is taken but not drawn.
    set(40 + step);
    QCOMPARE(held(), 40 + step);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(paints, 0);

    // Small steps that add up to a visible move are drawn: the test is
    // against what was drawn, not against the previous value.
    int steps = 1;
    while (paints == 0 && steps < 100) {
        ++steps;
        set(40 + steps * step);
        QCoreApplication::sendPostedEvents();
    }
    QCOMPARE(paints, 1);
    // Drawn by the time the part has moved half a pixel.
    QVERIFY2(steps > 2 && steps <= 10, qPrintable(QStringLiteral("drawn after %1 steps").arg(steps)));
}

QTEST_MAIN(InstrumentRenderTest)
#include "instrument_render_test.moc"
