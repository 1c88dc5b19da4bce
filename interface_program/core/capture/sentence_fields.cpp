/*
 * Turns one decoded sentence into text fields in two ways: panelFields gives the monitor's value
 * boxes and captureFields gives a capture file's columns, and captureLine then joins those columns
 * with the time stamp. Both dispatch over the SentenceData variant with a local visitor. XDR, HPR
 * and CCD go through shared helpers, so their panel and file texts always match, while HDG, HDT,
 * Ascii and RCD differ between the two. Angles go through angleText, and tenthsText does the
 * one-decimal formatting. Nothing keeps state: each result depends only on the sentence, the
 * UnitState passed in and, for captures, the queried flag.
 */
#include "core/capture/sentence_fields.h"

#include <cstdlib>

namespace vantor {

namespace {

using Fields = std::vector<std::string>;

std::string integer(long value)
{
    return std::to_string(value);
}

// "W" for a negative deviation or variation, else "E".
std::string direction(std::int16_t value)
{
    return value < 0 ? "W" : "E";
}

// Gives the text only when its bit is set in dataPresent, and otherwise an empty string that keeps
// the field's column in place. The caller formats the text before the check, so it is built even
// when it is then thrown away.
std::string present(const XdrData& x, int bit, std::string text)
{
    return (x.dataPresent & bit) ? std::move(text) : std::string();
}

// One bit of XdrData::dataPresent per field, in xdrFields' order: 63 sets all six, 31 drops Mag T,
// and 3 keeps only pitch and roll.
constexpr int kXdrPitch = 1, kXdrRoll = 2, kXdrMagX = 4, kXdrMagY = 8, kXdrMagZ = 16, kXdrMagT = 32;
// The Ascii heading that means no heading: panels show a dashed placeholder for it, while capture
// files write the 9999 as it came.
constexpr std::int16_t kAsciiNoHeading = 9999;

Fields xdrFields(const XdrData& x, const UnitState& unit)
{
    // Pitch and roll follow the angle rule, while the four magnetic values are always raw
    // integers.
    return {present(x, kXdrPitch, angleText(x.pitchX10, unit)), present(x, kXdrRoll, angleText(x.rollX10, unit)),
            present(x, kXdrMagX, integer(x.magX)),              present(x, kXdrMagY, integer(x.magY)),
            present(x, kXdrMagZ, integer(x.magZ)),              present(x, kXdrMagT, integer(x.magT))};
}

Fields hprFields(const HprData& h, const UnitState& unit)
{
    // A value box is filled only when statusShowsValue accepts its status, but the status box is
    // filled in either case. For example, pitch -300 with 'L' gives "" and "L", and a status of 0
    // gives "" for both boxes.
    const auto value = [&unit](std::int16_t v, std::int16_t status) {
        return statusShowsValue(status) ? angleText(v, unit) : std::string();
    };
    return {value(h.headingX10, h.headingStatus), statusText(h.headingStatus),
            value(h.pitchX10, h.pitchStatus),     statusText(h.pitchStatus),
            value(h.rollX10, h.rollStatus),       statusText(h.rollStatus)};
}

Fields ccdFields(const CcdData& c, const UnitState& unit)
{
    // The tangents and magnetic values are raw integers. Only the heading follows the angle rule,
    // and noHeading blanks it.
    return {integer(c.tanP), integer(c.tanR), integer(c.magX), integer(c.magY), integer(c.magZ), integer(c.magT),
            c.noHeading ? std::string() : angleText(c.headingX10, unit)};
}

// HDG with the heading, deviation and variation as `angle` gives them.
template <typename Angle>
Fields hdgFields(const HdgData& h, Angle angle)
{
    // Deviation and variation are written as a magnitude plus a separate E/W letter: deviationX10
    // -20 with the tenths lambda gives "2.0" and "W". Only the heading can be blanked; the other
    // four fields are always present.
    return {h.noHeading ? std::string() : angle(h.headingX10), angle(std::abs(h.deviationX10)),
            direction(h.deviationX10), angle(std::abs(h.variationX10)), direction(h.variationX10)};
}

}  // namespace

std::string tenthsText(long tenths)
{
    // Works on the magnitude so that the sign is written once and the tenths digit is never
    // negative. For example, -32768 gives whole 32768, then "-" + "3276" + "." + "8".
    const long whole = std::labs(tenths);
    return std::string(tenths < 0 ? "-" : "") + std::to_string(whole / 10) + "." + std::to_string(whole % 10);
}

std::string angleText(std::int16_t value, const UnitState& unit)
{
    // All three conditions must hold. Any other radix, mils, or whole degrees returns the integer
    // unchanged, so 1234 stays "1234".
    if (unit.radix == 1 && unit.angleUnits == kAngleDegrees && unit.anglesX10)
        return tenthsText(value);
    return integer(value);
}

std::string statusText(std::int16_t status)
{
    // Only the printable ASCII range 0x21 to 0x7E passes, with space excluded, so a status of 0
    // leaves its box empty.
    if (status < 0x21 || status > 0x7E)
        return {};
    return std::string(1, static_cast<char>(status));
}

Severity severityOf(std::int16_t status)
{
    // Any character other than M, O, L and P falls to Normal, and that includes N and non-printing
    // values.
    switch (status) {
    case 'M':
    case 'O': return Severity::Warning;
    case 'L':
    case 'P': return Severity::Alarm;
    default: return Severity::Normal;
    }
}

bool statusShowsValue(std::int16_t status)
{
    // The warnings M and O still show their value, whereas the alarms L and P and any unknown
    // character hide it.
    return status == 'M' || status == 'N' || status == 'O';
}

std::vector<std::string> panelFields(const SentenceData& data, const UnitState& unit)
{
    // Needs one overload for each SentenceData alternative; std::visit does not compile if one is
    // missing.
    struct Visitor {
        const UnitState& unit;
        Fields operator()(const HdgData& h) const
        {
            // Panels always show HDG in tenths of a degree, whatever the unit's angle settings.
            return hdgFields(h, [](long v) { return tenthsText(v); });
        }
        Fields operator()(const HdtData& h) const { return {h.noHeading ? std::string() : tenthsText(h.headingX10)}; }
        Fields operator()(const XdrData& x) const { return xdrFields(x, unit); }
        Fields operator()(const HprData& h) const { return hprFields(h, unit); }
        Fields operator()(const CcdData& c) const { return ccdFields(c, unit); }
        Fields operator()(const AsciiData& a) const
        {
            // 9999 becomes the placeholder; any other value is shown as tenths, so 1234 gives
            // "123.4".
            return {a.headingX10 == kAsciiNoHeading ? std::string("---.-") : tenthsText(a.headingX10)};
        }
        Fields operator()(const RcdData& r) const
        {
            // The panel's order puts the three magnetics between the A tilts and the B tilts.
            return {integer(r.tiltAp), integer(r.tiltAm), integer(r.magA),   integer(r.magB),   integer(r.magC),
                    integer(r.tiltBp), integer(r.tiltBm), integer(r.magAsr), integer(r.magBsr), integer(r.magCsr)};
        }
    };
    return std::visit(Visitor{unit}, data);
}

std::vector<std::string> captureFields(const SentenceData& data, const UnitState& unit, bool queried)
{
    struct Visitor {
        const UnitState& unit;
        bool queried;
        std::string hdgAngle(long v) const
        {
            // Queried sentences follow the angle rule, so 1600 in mils stays "1600"; unsolicited
            // ones are tenths, so 1600 gives "160.0". The long is narrowed back to int16 for
            // angleText.
            return queried ? angleText(static_cast<std::int16_t>(v), unit) : tenthsText(v);
        }
        Fields operator()(const HdgData& h) const
        {
            return hdgFields(h, [this](long v) { return hdgAngle(v); });
        }
        Fields operator()(const HdtData& h) const { return {h.noHeading ? std::string() : hdgAngle(h.headingX10)}; }
        Fields operator()(const XdrData& x) const { return xdrFields(x, unit); }
        Fields operator()(const HprData& h) const { return hprFields(h, unit); }
        Fields operator()(const CcdData& c) const { return ccdFields(c, unit); }
        // The file keeps the raw integer, even 9999 for no heading.
        Fields operator()(const AsciiData& a) const { return {integer(a.headingX10)}; }
        Fields operator()(const RcdData& r) const
        {
            // In the file, all four tilts come before the magnetics.
            return {integer(r.tiltAp), integer(r.tiltAm), integer(r.tiltBp), integer(r.tiltBm), integer(r.magA),
                    integer(r.magB),   integer(r.magC),   integer(r.magAsr), integer(r.magBsr), integer(r.magCsr)};
        }
    };
    return std::visit(Visitor{unit, queried}, data);
}

std::string captureLine(const std::vector<std::string>& fields, const std::string& stamp)
{
    std::string line;
    // Every field, the last and any empty ones included, is followed by a tab, so the stamp is
    // always the final column: {"1", "", "3"} gives "1\t\t3\t" followed by the stamp.
    for (const std::string& f : fields)
        line += f + "\t";
    return line + stamp + "\r\n";
}

}  // namespace vantor
