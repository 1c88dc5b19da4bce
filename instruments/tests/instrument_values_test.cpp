// What the instruments hold and report back: wrapping, limits, rounding,
// the attitude indicator's enabled flag and the seven-segment text.

#include "instruments/angular_gauge.h"
#include "instruments/attitude_indicator.h"
#include "instruments/compass_dial.h"
#include "instruments/heading_indicator.h"
#include "instruments/seven_segment_display.h"
#include "instruments/sliding_scale.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace instruments;

namespace {
// A quiet NaN and positive infinity feed the rows that check how non-finite input is dropped or
// replaced.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
} // namespace

// Every private slot is a QtTest test function; a slot ending in _data fills the rows that the
// slot of the same name without that suffix then runs once per row.
class InstrumentValuesTest : public QObject {
    Q_OBJECT

private slots:
    void headingWraps_data();
    void headingWraps();
    // The compass dial is checked against the heading rows, so both must wrap the same way; its
    // test does not repeat the negative-zero check.
    void compassDialWraps_data() { headingWraps_data(); }
    void compassDialWraps();
    void headingZeroResets();
    void headingBackground();

    void attitudeLimitsAndRounds_data();
    void attitudeLimitsAndRounds();
    void attitudeDisabledIsFrozen();
    void attitudeDisabledParentDoesNotFreeze();

    void gaugeLimits_data();
    void gaugeLimits();
    void gaugeRangeAndMarkers();

    void slidingScaleValueAndSpan();

    void sevenSegmentText_data();
    void sevenSegmentText();
    void sevenSegmentSettingsClamp();
};

// Each row starts from 123 so that an ignored value is visible.
void InstrumentValuesTest::headingWraps_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("held");
    QTest::newRow("north") << 0.0 << 0.0;
    QTest::newRow("just short of north") << 359.7 << 359.7;
    QTest::newRow("fraction kept") << 10.7 << 10.7;
    QTest::newRow("360 is north") << 360.0 << 0.0;
    QTest::newRow("two turns and 5") << 725.0 << 5.0;
    QTest::newRow("negative is west") << -90.0 << 270.0;
    // In double precision -1e-15 + 360 is exactly 360.0, so this row also expects a result that
    // lands on 360 to be held as 0.
    QTest::newRow("tiny negative is north") << -1e-15 << 0.0;
    // Non-finite input leaves the earlier 123 in place rather than wrapping to some number.
    QTest::newRow("not a number ignored") << kNaN << 123.0;
    QTest::newRow("infinity ignored") << kInf << 123.0;
}

void InstrumentValuesTest::headingWraps()
{
    QFETCH(double, given);
    QFETCH(double, held);
    HeadingIndicator h;
    h.setHeading(123);
    h.setHeading(given);
    QCOMPARE(h.heading(), held);
    // A held -0.0 would pass the comparison with 0.0 but fail here, so the heading must come back
    // as positive zero.
    QVERIFY(!std::signbit(h.heading()));
}

void InstrumentValuesTest::compassDialWraps()
{
    QFETCH(double, given);
    QFETCH(double, held);
    CompassDial d;
    d.setAzimuth(123);
    d.setAzimuth(given);
    QCOMPARE(d.azimuth(), held);
}

void InstrumentValuesTest::headingZeroResets()
{
    HeadingIndicator h;
    h.setHeading(271.5);
    // Zero is applied like any other heading and is not read as "no value", so the earlier 271.5
    // must be replaced.
    h.setHeading(0);
    QCOMPARE(h.heading(), 0.0);
}

void InstrumentValuesTest::headingBackground()
{
    HeadingIndicator h;
    // A default-constructed QColor is invalid, so a new indicator reports no background colour
    // until one is set.
    QVERIFY(!h.backgroundColor().isValid());
    h.setBackgroundColor(Qt::black);
    QCOMPARE(h.backgroundColor(), QColor(Qt::black));
}

void InstrumentValuesTest::attitudeLimitsAndRounds_data()
{
    QTest::addColumn<double>("pitch");
    QTest::addColumn<double>("roll");
    QTest::addColumn<double>("heldPitch");
    QTest::addColumn<double>("heldRoll");
    QTest::newRow("level") << 0.0 << 0.0 << 0.0 << 0.0;
    // Pitch and roll are both held at tenths: 12.34 becomes 12.3 and -5.67 becomes -5.7.
    QTest::newRow("rounded to tenths") << 12.34 << -5.67 << 12.3 << -5.7;
    QTest::newRow("half tenth rounds away") << 0.25 << -0.25 << 0.3 << -0.3;
    QTest::newRow("pitch above 90") << 95.0 << 0.0 << 90.0 << 0.0;
    QTest::newRow("pitch below -90") << -200.0 << 0.0 << -90.0 << 0.0;
    // Roll is kept in the range above -180 up to 180: 190 - 360 gives -170, and 540 comes to 180.
    QTest::newRow("roll past 180 wraps") << 0.0 << 190.0 << 0.0 << -170.0;
    QTest::newRow("roll 180 stays") << 0.0 << 180.0 << 0.0 << 180.0;
    QTest::newRow("roll -180 is 180") << 0.0 << -180.0 << 0.0 << 180.0;
    QTest::newRow("roll 540") << 0.0 << 540.0 << 0.0 << 180.0;
    // -180.04 ends at 180 either way round: rounded it is -180.0, which reads as 180, and wrapped
    // it is 179.96, which rounds to 180.0.
    QTest::newRow("roll just under -180") << 0.0 << -180.04 << 0.0 << 180.0;
    // -0.04 rounds to a zero, and the row expects it held as a plain 0 in both pitch and roll.
    QTest::newRow("tiny negatives are plain 0") << -0.04 << -0.04 << 0.0 << 0.0;
    // Only the non-finite half of a pair is dropped: pitch keeps the earlier 4 while roll still
    // takes 7, and the next row does the same the other way round.
    QTest::newRow("pitch not a number keeps pitch") << kNaN << 7.0 << 4.0 << 7.0;
    QTest::newRow("roll infinite keeps roll") << 7.0 << -kInf << 7.0 << 5.0;
}

void InstrumentValuesTest::attitudeLimitsAndRounds()
{
    QFETCH(double, pitch);
    QFETCH(double, roll);
    QFETCH(double, heldPitch);
    QFETCH(double, heldRoll);
    AttitudeIndicator a;
    // The first attitude of 4 and 5 is what the rows that drop an input expect to find afterwards.
    a.setAttitude(4, 5);
    a.setAttitude(pitch, roll);
    QCOMPARE(a.pitch(), heldPitch);
    QCOMPARE(a.roll(), heldRoll);
    // Callers format what it holds; a -0 would read "-0.0".
    QVERIFY(!std::signbit(a.pitch()) || a.pitch() != 0);
    QVERIFY(!std::signbit(a.roll()) || a.roll() != 0);

    // The single setters go the same way.
    AttitudeIndicator b;
    // Pitch and roll are set one at a time before the row's values, giving the same 4 and 5
    // baseline as setAttitude.
    b.setPitch(4);
    b.setRoll(5);
    b.setPitch(pitch);
    b.setRoll(roll);
    QCOMPARE(b.pitch(), heldPitch);
    QCOMPARE(b.roll(), heldRoll);
}

void InstrumentValuesTest::attitudeDisabledIsFrozen()
{
    QWidget window;
    // The window is the parent, so it owns the indicator and deletes it when the window goes out
    // of scope.
    AttitudeIndicator& a = *new AttitudeIndicator(&window);
    a.setAttitude(10, 20);
    a.setEnabled(false);
    // Disabling the indicator itself turns isLive() off, and from then on setAttitude, setPitch
    // and setRoll all leave the held 10 and 20.
    QVERIFY(!a.isLive());
    a.setAttitude(30, 40);
    a.setPitch(-5);
    a.setRoll(-6);
    QCOMPARE(a.pitch(), 10.0);
    QCOMPARE(a.roll(), 20.0);
    // Frozen is not hidden: the indicator stays shown with its last reading.
    QVERIFY(!a.isHidden());

    // Enabling it again makes it live at once, and the next attitude is taken in full.
    a.setEnabled(true);
    QVERIFY(a.isLive());
    a.setAttitude(30, 40);
    QCOMPARE(a.pitch(), 30.0);
    QCOMPARE(a.roll(), 40.0);
}

void InstrumentValuesTest::attitudeDisabledParentDoesNotFreeze()
{
    // A window disabled while it is busy must not lose the readings.
    QWidget window;
    auto* a = new AttitudeIndicator(&window);
    window.setEnabled(false);
    // Qt reports a child of a disabled window as disabled, yet isLive() stays true, so freezing
    // does not follow the parent's state.
    QVERIFY(!a->isEnabled());
    QVERIFY(a->isLive());
    a->setAttitude(12, -3);
    QCOMPARE(a->pitch(), 12.0);
    QCOMPARE(a->roll(), -3.0);
}

void InstrumentValuesTest::gaugeLimits_data()
{
    QTest::addColumn<double>("given");
    QTest::addColumn<double>("held");
    QTest::newRow("inside") << 45.5 << 45.5;
    QTest::newRow("lower end") << -90.0 << -90.0;
    // Values outside the range are clamped to the nearer end, not refused.
    QTest::newRow("past the top stops at 90") << 120.0 << 90.0;
    QTest::newRow("past the bottom stops at -90") << -200.0 << -90.0;
    // A NaN is ignored, so the gauge keeps the earlier 7.
    QTest::newRow("not a number ignored") << kNaN << 7.0;
}

void InstrumentValuesTest::gaugeLimits()
{
    QFETCH(double, given);
    QFETCH(double, held);
    AngularGauge g;
    // The range is set first so that the baseline 7 lies inside it.
    g.setRange(-90, 90);
    g.setValue(7);
    g.setValue(given);
    QCOMPARE(g.value(), held);
}

void InstrumentValuesTest::gaugeRangeAndMarkers()
{
    AngularGauge g;
    // A new gauge spans 0 to 100.
    QCOMPARE(g.minimum(), 0.0);
    QCOMPARE(g.maximum(), 100.0);
    g.setRange(-90, 90);
    g.setTitle(QStringLiteral("Roll"));
    g.setUnits(QStringLiteral("Degrees"));
    g.setCurrentMax(20);
    g.setCurrentMin(-20);
    QCOMPARE(g.currentMax(), 20.0);
    QCOMPARE(g.currentMin(), -20.0);
    QCOMPARE(g.title(), QStringLiteral("Roll"));
    QCOMPARE(g.units(), QStringLiteral("Degrees"));

    // An empty or reversed range is refused.
    g.setRange(10, 5);
    g.setRange(3, 3);
    g.setRange(kNaN, 5);
    QCOMPARE(g.minimum(), -90.0);
    QCOMPARE(g.maximum(), 90.0);

    // A narrower range pulls the value and the markers inside it.
    g.setValue(-80);
    // Narrowing to -10..10 clamps the value from -80 to -10 and the markers from 20 and -20 to 10
    // and -10.
    g.setRange(-10, 10);
    QCOMPARE(g.value(), -10.0);
    QCOMPARE(g.currentMax(), 10.0);
    QCOMPARE(g.currentMin(), -10.0);

    // A sweep of 1000 is cut to 340, while 180 is kept as given.
    g.setSweep(1000);
    QCOMPARE(g.sweep(), 340.0);
    g.setSweep(180);
    QCOMPARE(g.sweep(), 180.0);
}

void InstrumentValuesTest::slidingScaleValueAndSpan()
{
    SlidingScale s;
    // A new scale has a span of 50.
    QCOMPARE(s.span(), 50.0);
    s.setValue(-87.5);
    QCOMPARE(s.value(), -87.5);
    // A NaN value is ignored, keeping -87.5.
    s.setValue(kNaN);
    QCOMPARE(s.value(), -87.5);
    // A zero, negative or infinite span is refused each time, so the default 50 survives all
    // three.
    s.setSpan(0);
    s.setSpan(-5);
    s.setSpan(kInf);
    QCOMPARE(s.span(), 50.0);
    s.setSpan(30);
    QCOMPARE(s.span(), 30.0);
    s.setTitle(QStringLiteral("Pitch"));
    QCOMPARE(s.title(), QStringLiteral("Pitch"));
}

void InstrumentValuesTest::sevenSegmentText_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<bool>("signCell");
    QTest::addColumn<bool>("leadingZeros");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Sign cell first, then three digits.
    QTest::newRow("zero") << 3 << 0 << true << false << 0.0 << "   0";
    QTest::newRow("rounds down") << 3 << 0 << true << false << 45.4 << "  45";
    // Halves round away from zero on both sides: 45.5 shows 46 and -45.5 shows 46 behind the minus
    // in the sign cell.
    QTest::newRow("half rounds up") << 3 << 0 << true << false << 45.5 << "  46";
    QTest::newRow("negative half rounds away") << 3 << 0 << true << false << -45.5 << "- 46";
    // There is no wrap here: 359.6 rounds to 360, which still fits in three digits.
    QTest::newRow("359.6 shows 360") << 3 << 0 << true << false << 359.6 << " 360";
    // -0.4 rounds to zero and shows without a minus.
    QTest::newRow("small negative is 0") << 3 << 0 << true << false << -0.4 << "   0";
    QTest::newRow("largest") << 3 << 0 << true << false << 999.4 << " 999";
    QTest::newRow("most negative") << 3 << 0 << true << false << -999.0 << "-999";
    // 999.5 rounds to 1000, which needs four digits, so every cell shows a dash; -1000 overflows
    // the same way.
    QTest::newRow("too large") << 3 << 0 << true << false << 999.5 << "----";
    QTest::newRow("too small") << 3 << 0 << true << false << -1000.0 << "----";
    // Without a sign cell the minus takes a digit cell.
    QTest::newRow("no sign cell negative") << 3 << 0 << false << false << -45.0 << "-45";
    // -123 needs four cells without a sign cell, one more than there are, so all three show
    // dashes.
    QTest::newRow("no sign cell too negative") << 3 << 0 << false << false << -123.0 << "---";
    QTest::newRow("no sign cell positive") << 3 << 0 << false << false << 5.0 << "  5";
    QTest::newRow("leading zeros") << 3 << 0 << false << true << 5.0 << "005";
    // With leading zeros the minus still takes the first cell and zeros fill the cells up to the
    // digits.
    QTest::newRow("leading zeros negative") << 3 << 0 << false << true << -5.0 << "-05";
    QTest::newRow("leading zeros with sign cell") << 3 << 0 << true << true << -5.0 << "-005";
    // The decimal point adds a character but not a digit cell: 12.3 uses exactly the three digits.
    QTest::newRow("one decimal") << 3 << 1 << true << false << 12.34 << " 12.3";
    // A zero is shown before the point even without leading zeros.
    QTest::newRow("one decimal below 1") << 3 << 1 << true << false << 0.05 << "  0.1";
    // 100.0 needs four digits with one decimal, so it overflows to dashes and no point is shown.
    QTest::newRow("one decimal too large") << 3 << 1 << true << false << 100.0 << "----";
}

void InstrumentValuesTest::sevenSegmentText()
{
    QFETCH(int, digits);
    QFETCH(int, decimals);
    QFETCH(bool, signCell);
    QFETCH(bool, leadingZeros);
    QFETCH(double, value);
    QFETCH(QString, text);
    SevenSegmentDisplay d;
    d.setDigitCount(digits);
    d.setDecimals(decimals);
    d.setSignCell(signCell);
    d.setLeadingZeros(leadingZeros);
    d.setValue(value);
    QCOMPARE(d.displayText(), text);
    // value() returns the number as given, not the rounded or dashed text.
    QCOMPARE(d.value(), value);
}

void InstrumentValuesTest::sevenSegmentSettingsClamp()
{
    SevenSegmentDisplay d;
    // A new display has three digits, no decimals and pure green segments.
    QCOMPARE(d.digitCount(), 3);
    QCOMPARE(d.decimals(), 0);
    QCOMPARE(d.segmentColor(), QColor(0, 255, 0));
    // The width at three digits is kept to show that the logical size grows with the digit count.
    const qreal threeWide = d.logicalSize().width();
    // Digit counts are clamped to 1..kMaxDigits.
    d.setDigitCount(0);
    QCOMPARE(d.digitCount(), 1);
    d.setDigitCount(99);
    QCOMPARE(d.digitCount(), SevenSegmentDisplay::kMaxDigits);
    QVERIFY(d.logicalSize().width() > threeWide);
    // Decimals are capped at one less than the digit count, and lowering the digit count to 2
    // pulls them down to 1.
    d.setDecimals(50);
    QCOMPARE(d.decimals(), SevenSegmentDisplay::kMaxDigits - 1);
    d.setDigitCount(2);
    QCOMPARE(d.decimals(), 1);
    // After a NaN, with no value set before it, the display reads 0.
    d.setValue(kNaN);
    QCOMPARE(d.value(), 0.0);
}

QTEST_MAIN(InstrumentValuesTest)
#include "instrument_values_test.moc"
