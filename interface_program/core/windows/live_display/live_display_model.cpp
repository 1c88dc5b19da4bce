/*
 * Turns HPR sentences into label changes for the live display, and looks after the compass's HPR
 * output while the window is open. update() maps the three statuses to colours and values, and
 * keeps two flags so that an alarm already on screen yields no update the second time.
 * switchOnHpr, ratesChanged and restoreHpr share m_switchedOn: the first sets it only when it
 * wrote the switch-on rate, the second clears it when another rate appears, and the third writes 0
 * only while it is still set. switchOnHpr must run before restoreHpr for anything to be undone.
 */
#include "core/windows/live_display/live_display_model.h"

#include <cmath>

#include "core/capture/sentence_fields.h"
#include "core/link/compass_link.h"

namespace vantor {

// Mils are tested first, whatever the radix: 1600 mils gives 1600 × 9 / 160 = 90.0. Tenths are
// divided only with radix 1 and anglesX10 set. Any other unit returns the raw count, so 900 with
// radix 0 stays 900.
double LiveDisplayModel::toDegrees(std::int16_t raw, const UnitState& unit)
{
    if (unit.angleUnits == kAngleMils)
        return raw * 9.0 / 160.0;  // 6400 mils to the circle
    if (unit.radix == 1 && unit.anglesX10)
        return raw / 10.0;
    return raw;
}

std::string LiveDisplayModel::format(double degrees)
{
    return tenthsText(std::lround(degrees * 10.0));
}

// The negated test also sends NaN to the empty result. The loop takes the first sector whose upper
// bound h does not exceed, so a bound belongs to the lower sector: 22.5 gives N, 22.6 gives NE,
// 337.5 gives NW, and 337.6 passes every bound and ends as N.
std::string LiveDisplayModel::compassPoint(double h)
{
    if (!(h >= 0 && h <= 360))
        return {};
    static constexpr const char* kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    for (int i = 0; i < 8; ++i)
        if (h <= 22.5 + 45.0 * i)
            return kPoints[i];
    return "N";
}

// 10.2 gives 10.7 and 359.4 gives 359.9, but 359.5 to 359.9 are returned as they are, so the value
// handed on stays below 360.4.
double LiveDisplayModel::indicatorHeading(double degrees)
{
    if (degrees >= 359.5 && degrees <= 359.9)
        return degrees;
    return degrees + 0.5;
}

// A tilt alarm is either pitch or roll at Alarm. It suppresses the heading value, point and
// indicator even when the heading itself is fine, but the heading colour still follows the
// heading's own status.
LiveUpdate LiveDisplayModel::update(const HprData& d, const UnitState& unit)
{
    const Severity heading = severityOf(d.headingStatus);
    const Severity pitch = severityOf(d.pitchStatus);
    const Severity roll = severityOf(d.rollStatus);
    const bool tiltAlarm = pitch == Severity::Alarm || roll == Severity::Alarm;

    LiveUpdate out;
    // A non-alarm heading clears m_headingAlarmShown, so the next heading alarm is painted again.
    if (heading != Severity::Alarm) {
        LiveUpdate::Heading h;
        h.colour = heading == Severity::Warning ? LabelColour::Warning : LabelColour::Normal;
        if (!tiltAlarm) {
            const double degrees = toDegrees(d.headingX10, unit);
            h.value = format(degrees);
            h.indicator = indicatorHeading(degrees);
            h.point = compassPoint(degrees);
        }
        out.heading = h;
        m_headingAlarmShown = false;
    } else if (!m_headingAlarmShown) {
        // The first heading alarm after a non-alarm gives "***", no point and no indicator value.
        // A repeat leaves out.heading empty, so the window does not touch the labels.
        out.heading = LiveUpdate::Heading{LabelColour::Alarm, "***", "", std::nullopt};
        m_headingAlarmShown = true;
    }

    // The tilt group follows the same pattern: values when neither axis is in alarm, one alarm
    // update when it first appears, then nothing until it clears.
    if (!tiltAlarm) {
        LiveUpdate::Tilt t;
        t.colour = pitch == Severity::Warning || roll == Severity::Warning ? LabelColour::Warning : LabelColour::Normal;
        t.pitch = toDegrees(d.pitchX10, unit);
        t.roll = toDegrees(d.rollX10, unit);
        out.tilt = t;
        m_tiltAlarmShown = false;
    } else if (!m_tiltAlarmShown) {
        LiveUpdate::Tilt t;
        t.colour = LabelColour::Alarm;
        t.alarm = true;
        out.tilt = t;
        m_tiltAlarmShown = true;
    }
    return out;
}

// State is cleared first, so a failed read leaves rateAtOpen absent and m_switchedOn false, and
// restoreHpr then does nothing.
void LiveDisplayModel::switchOnHpr(CompassLink& link, int unitIndex)
{
    m_switchedOn = false;
    m_rateAtOpen.reset();
    long rate = 0;
    // A rate that cannot be read is left alone, and so is it at closing.
    if (!link.readRate(unitIndex, NmeaType::HPR, TextId::ReadHprRateFailed, rate))
        return;
    m_rateAtOpen = rate;
    UnitState& unit = link.unit(unitIndex).state;
    // A rate that is already running is only copied into the stored unit state, and observers hear
    // of it only when the stored value differed.
    if (rate != 0) {
        if (unit.rate(NmeaType::HPR) != rate) {
            unit.setRate(NmeaType::HPR, rate);
            link.ratesChanged();
        }
        return;
    }
    // m_switchedOn is set only by a successful write of 300. After a failed write, the stored rate
    // is set back to 0 so it matches the compass, which was read as 0.
    m_switchedOn = link.changeRate(unitIndex, NmeaType::HPR, TextId::WriteHprRateFailed, kSwitchOnRate);
    if (!m_switchedOn && unit.rate(NmeaType::HPR) != 0) {
        unit.setRate(NmeaType::HPR, 0);
        link.ratesChanged();
    }
}

// The flag is cleared before the write, so a second call writes nothing. The result of changeRate
// is not checked: after a failed write, the stored rate is left as it was.
void LiveDisplayModel::restoreHpr(CompassLink& link, int unitIndex)
{
    if (!m_switchedOn)
        return;
    m_switchedOn = false;
    link.changeRate(unitIndex, NmeaType::HPR, TextId::WriteHprRateFailed, 0);
}

// Any stored HPR rate other than 300 means someone else chose it, so closing keeps it. A rate set
// elsewhere to exactly 300 still leaves the flag set.
void LiveDisplayModel::ratesChanged(const UnitState& unit)
{
    if (m_switchedOn && unit.rate(NmeaType::HPR) != kSwitchOnRate)
        m_switchedOn = false;
}

}  // namespace vantor
