#pragma once
// The live display without its widgets: what one HPR sentence changes in
// the heading and tilt labels, the HPR output switched on while the window
// is open, and whether data has stopped coming.
//
// Labels: the heading group (value, compass point, colour) and the tilt
// group (pitch, roll, colour). A status "L" or "P" is an alarm: a heading
// alarm shows "***" in red, a tilt alarm (pitch or roll) shows "***" for
// both and empties the heading value, whose colour stays the heading's own.
// An alarm that repeats changes nothing, so the labels are not repainted.
//
// HPR output: when the compass sends no HPR, opening switches it on at 300
// per minute and closing switches it off again, unless its rate was changed
// by someone else (the tune window) in between.
//
// No data: when no HPR arrives for two seconds the display says so, until
// the next sentence.

#include <cstdint>
#include <optional>
#include <string>

#include "core/link/link_clients.h"
#include "core/link/sentence_data.h"
#include "core/link/unit_state.h"

namespace vantor {

class CompassLink;

enum class LabelColour { Normal, Warning, Alarm };  // dark blue, yellow, red

struct LiveUpdate {
    struct Heading {
        LabelColour colour = LabelColour::Normal;
        std::string value;                 // "##0.0", "***" or empty
        std::string point;                 // "N", "NE", … or empty
        std::optional<double> indicator;   // what the heading indicator is given [deg]
    };
    struct Tilt {
        LabelColour colour = LabelColour::Normal;
        bool alarm = false;                // the values show "***"
        double pitch = 0, roll = 0;        // [deg] for the attitude indicator (no alarm)
    };
    std::optional<Heading> heading;  // absent: the heading labels stay as they are
    std::optional<Tilt> tilt;        // absent: the tilt labels stay as they are
};

class LiveDisplayModel {
public:
    static constexpr long kSwitchOnRate = 300;        // sentences per minute
    static constexpr std::int64_t kNoDataMs = 2000;

    // An angle of the compass in degrees: mils × 9/160; tenths ÷ 10 when the
    // unit reports decimal tenths; else as it came.
    static double toDegrees(std::int16_t raw, const UnitState& unit);
    // "##0.0": one decimal, rounded half away from zero.
    static std::string format(double degrees);
    // N, NE, E, SE, S, SW, W, NW, N; each bound in the lower sector; empty outside 0 … 360.
    static std::string compassPoint(double degrees);
    // What the heading indicator is given for a heading: half a degree more,
    // except from 359.5 to 359.9 (which would pass north).
    static double indicatorHeading(double degrees);

    // UpdateLiveDisplay: what this sentence changes.
    LiveUpdate update(const HprData& data, const UnitState& unit);

    // ---- HPR output while open
    // Reads the HPR rate; switches it on at 300 per minute when it is 0.
    void switchOnHpr(CompassLink& link, int unit);
    // Switches it off again when opening switched it on and nobody changed it since.
    void restoreHpr(CompassLink& link, int unit);
    // The rates changed (RatesObserver): a rate chosen elsewhere is kept at closing.
    void ratesChanged(const UnitState& unit);
    bool switchedOn() const { return m_switchedOn; }
    std::optional<long> rateAtOpen() const { return m_rateAtOpen; }

    // ---- no data
    void dataArrived(std::int64_t nowMs) { m_lastDataMs = nowMs; }
    bool noData(std::int64_t nowMs) const { return nowMs - m_lastDataMs >= kNoDataMs; }

private:
    bool m_headingAlarmShown = false;  // the heading value shows "***"
    bool m_tiltAlarmShown = false;     // pitch and roll show "***"
    std::optional<long> m_rateAtOpen;  // absent when it could not be read
    bool m_switchedOn = false;
    std::int64_t m_lastDataMs = 0;
};

}  // namespace vantor
