/*
 * Builds the Nav Console dialog. A console panel fills the whole window and holds a three-column
 * grid: roll, pitch and azimuth instruments in the top row, with a digital readout under each.
 * showAttitude is the only way new data comes in; it sends each angle to its instrument and to the
 * readout beneath it, then sets the roll gauge's limit markers again. All instruments are children
 * of the panel, and the dialog deletes itself when closed.
 */
#include "ui/nav_console.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "instruments/angular_gauge.h"
#include "instruments/compass_dial.h"
#include "instruments/console_panel.h"
#include "instruments/seven_segment_display.h"
#include "instruments/sliding_scale.h"
#include "suite_help/help.h"
#include "suite_help/topics.h"

namespace orbisk {

namespace {
constexpr double kGaugeCurrentMax = 20;  // the gauge's limit markers, as its stored settings hold them
constexpr double kGaugeCurrentMin = -20;

// Every readout is built the same way, with three whole-number digits at a fixed 120 × 52 size, so
// the three columns line up under their instruments.
instruments::SevenSegmentDisplay* digits(QWidget* parent)
{
    auto* d = new instruments::SevenSegmentDisplay(parent);
    d->setDigitCount(3);
    d->setDecimals(0);
    d->setSegmentColor(QColor(0, 255, 0));  // lime
    d->setFixedSize(120, 52);
    return d;
}
}  // namespace

NavConsole::NavConsole(QWidget* parent) : QDialog(parent)
{
    setObjectName("navConsole");
    suite_help::setContextId(this, suite_help::topic::orbisk::kNavConsole);
    setWindowTitle("Nav Console");
    // Closing the window frees the dialog and, through Qt parenting, every instrument in it, so
    // any pointer kept to them goes stale at that moment.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* panel = new instruments::ConsolePanel(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(panel);

    m_roll = new instruments::AngularGauge(panel);
    m_roll->setRange(-90, 90);
    m_roll->setSweep(180);
    m_roll->setTitle("Roll");
    m_roll->setUnits("Degrees");
    m_roll->setPointerColor(Qt::yellow);
    m_roll->setCurrentMax(kGaugeCurrentMax);
    m_roll->setCurrentMin(kGaugeCurrentMin);
    m_pitch = new instruments::SlidingScale(panel);
    m_pitch->setTitle("Pitch");
    m_pitch->setSpan(50);
    m_compass = new instruments::CompassDial(panel);
    m_rollDigits = digits(panel);
    m_pitchDigits = digits(panel);
    m_azimuthDigits = digits(panel);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(18, 18, 18, 18);
    grid->setHorizontalSpacing(16);
    grid->addWidget(m_roll, 0, 0);
    grid->addWidget(m_pitch, 0, 1);
    grid->addWidget(m_compass, 0, 2);
    grid->addWidget(m_rollDigits, 1, 0, Qt::AlignHCenter);
    grid->addWidget(m_pitchDigits, 1, 1, Qt::AlignHCenter);
    grid->addWidget(m_azimuthDigits, 1, 2, Qt::AlignHCenter);
    // The 3:1:3 stretch gives the gauge and the dial the extra width and keeps the pitch scale
    // narrow. The minimum sizes below set the smallest each instrument can shrink to.
    grid->setColumnStretch(0, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(0, 1);
    m_roll->setMinimumSize(200, 200);
    m_pitch->setMinimumSize(80, 200);
    m_compass->setMinimumSize(200, 200);
    resize(640, 340);
}

void NavConsole::showAttitude(double azimuth, double pitch, double roll)
{
    m_compass->setAzimuth(azimuth);
    m_azimuthDigits->setValue(azimuth);
    m_pitch->setValue(pitch);
    m_pitchDigits->setValue(pitch);
    m_roll->setValue(roll);
    m_rollDigits->setValue(roll);
    // The limit markers are set again with every reading, to the same ±20 the constructor gave
    // them.
    m_roll->setCurrentMax(kGaugeCurrentMax);
    m_roll->setCurrentMin(kGaugeCurrentMin);
}

}  // namespace orbisk
