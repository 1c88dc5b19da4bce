#pragma once
// What the magnetometer demo's views show, without widgets: captions, the
// compass view's readings of a record in counts or milligauss with the
// "Field check", and the strip chart's two modes.
//
// Records the views cannot use (not ended by CR, shorter than 25
// characters, a non-digit in a digit column, an axis beyond the signed
// 16-bit range) are skipped and counted, never shown as values.

#include <optional>
#include <string>
#include <string_view>

#include "demo_views/chart_model.h"
#include "mirrak/records.h"

namespace mirrak {

inline constexpr std::string_view kStartupCaption = "Mirrak Settings";
inline constexpr std::string_view kCompassCaption = "Mirrak Compass Demonstration";
inline constexpr std::string_view kGraphCaption = "Mirrak Magnetometer Output";
inline constexpr std::string_view kTextCaption = "Mirrak Magnetometer Text Output";
inline constexpr std::string_view kAboutFrame = "Kessom's Mirrak Compass Demo";
inline constexpr std::string_view kDemoVersion = "Demo version 2.0";

enum class Units { Counts = 0, Milligauss = 1 };

// A record the views may show: complete, and every axis a signed 16-bit count.
std::optional<Record> UsableRecord(std::string_view line);

// The Earth's own field is some 250 to 650 mG everywhere; a total outside
// that says a magnet, steel or a current is near the sensor.
inline constexpr double kEarthFieldMinMg = 250.0;
inline constexpr double kEarthFieldMaxMg = 650.0;

struct FieldCheck {
    double milligauss = 0;
    std::string text;      // "512.3 mG"
    bool plausible = true;  // within the Earth's range
};
FieldCheck CheckField(const Counts& counts);

struct CompassReading {
    std::string data;          // the record less its last two characters
    int heading = 0;           // whole degrees
    std::string headingText;   // "##0.0"
    std::string x, y, z;       // in the units chosen
    FieldCheck field;
};

class CompassModel {
public:
    std::optional<CompassReading> takeRecord(std::string_view line, Units units);
    long skipped() const { return m_skipped; }

private:
    long m_skipped = 0;
};

// An axis as the value boxes show it in `units`.
std::string AxisText(const Axis& axis, Units units);

demo_views::ChartMode ChartModeFor(Units units);

}  // namespace mirrak
