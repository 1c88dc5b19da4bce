#pragma once
// The values of one sentence as text: the boxes of its panel in the NMEA
// monitor and the fields of its capture line. Pure functions of the
// sentence and what the program knows about the unit.
//
// The angle rule: an angle is shown in degrees with one decimal ("0.0",
// the value ÷ 10) when the unit reports decimal numbers, in degrees, in
// tenths; otherwise as the integer that came (mils, hexadecimal radix, or
// whole degrees).

#include <cstdint>
#include <string>
#include <vector>

#include "core/link/sentence_data.h"
#include "core/link/unit_state.h"

namespace vantor {

// Tenths as "0.0" text: 1234 → "123.4", -5 → "-0.5".
std::string tenthsText(long tenths);
// An angle by the angle rule.
std::string angleText(std::int16_t value, const UnitState& unit);
// A status character as text ("N"); empty for anything that is not printable.
std::string statusText(std::int16_t status);
// Severity a status character stands for: normal, warning (M, O), alarm (L, P).
enum class Severity { Normal = 0, Warning = 1, Alarm = 2 };
Severity severityOf(std::int16_t status);
// A value shows only with the status characters M, N and O.
bool statusShowsValue(std::int16_t status);

// The texts of a panel's value boxes, in the panel's order:
//   HDG   heading, deviation, dev. direction, variation, var. direction
//   XDR   pitch, roll, mag X, mag Y, mag Z, mag T
//   RCD   tilt Ap, tilt Am, mag A, mag B, mag C, tilt Bp, tilt Bm, mag Asr, mag Bsr, mag Csr
//   HDT   true heading
//   HPR   heading, heading status, pitch, pitch status, roll, roll status
//   CCD   tan P, tan R, mag X, mag Y, mag Z, mag total, heading
//   Ascii heading
std::vector<std::string> panelFields(const SentenceData& data, const UnitState& unit);

// The fields of a capture line, in the file's order (RCD differs from its
// panel: the four tilts come first). `queried` makes HDG and HDT follow
// the angle rule; unsolicited ones are always tenths of a degree.
std::vector<std::string> captureFields(const SentenceData& data, const UnitState& unit, bool queried);

// A capture line: every field followed by a tab, the time stamp, CR LF.
std::string captureLine(const std::vector<std::string>& fields, const std::string& stamp);

}  // namespace vantor
