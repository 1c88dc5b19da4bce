/*
 * Host takes the control's events: each sentence is turned into a list of Fields by its
 * per-sentence builder and handed to onEvent with its kind, and query calls the same builders
 * directly. Formatter decides whether raw values stay integers or become degrees. Host reaches it
 * through m_f, so setFormatter must come before any builder except rcdFields runs. Statistics are
 * kept in members for later reading, calibration events are passed to the calibrate callbacks when
 * set, and UI requests only write to standard error.
 */
#include "host.h"

#include <cmath>
#include <cstdio>

namespace tarselctl {

using namespace tarsel;

namespace {
// Used by tangent to turn radians into degrees.
constexpr double kPi = 3.14159265358979323846;
}

Field Formatter::angle(const char* name, std::int16_t v) const
{
    if (!m_units)
        return Field::number(name, v);
    // Tenths are divided by 10 with one decimal: 1234 gives 123.4. Mils are scaled by 360/6400
    // with two decimals: 1600 gives 90.00.
    return m_control.AnglesX10() ? Field::decimal(name, v / 10.0, 1) : Field::decimal(name, v * 360.0 / 6400.0, 2);
}

Field Formatter::tangent(const char* name, std::int16_t v) const
{
    // v/32768 is the tilt's tangent, and atan of it is converted to degrees. 32767 gives about
    // 45.00 and -32768 gives -45.00.
    return m_units ? Field::decimal(name, std::atan(v / 32768.0) * 180.0 / kPi, 2) : Field::number(name, v);
}

Field Formatter::status(const char* name, std::int16_t code)
{
    // Codes 1 to 127 become a one-character string, so 78 gives "N". Zero, negative values and
    // values of 128 or more give an empty string.
    return Field::string(name, code > 0 && code < 128 ? std::string(1, static_cast<char>(code)) : std::string());
}

void Host::CompassWasReset() { emit("RESET", {}); }
void Host::CompassSerialAlert(std::int16_t code) { emit("ALERT", {Field::number("code", code)}); }

void Host::RCD(std::int16_t tiltAp, std::int16_t tiltAm, std::int16_t tiltBp, std::int16_t tiltBm, std::int16_t magA,
               std::int16_t magB, std::int16_t magC, std::int16_t magAsr, std::int16_t magBsr, std::int16_t magCsr)
{
    emit("RCD", rcdFields(tiltAp, tiltAm, tiltBp, tiltBm, magA, magB, magC, magAsr, magBsr, magCsr));
}

void Host::CCD(std::int16_t tanP, std::int16_t tanR, std::int16_t magX, std::int16_t magY, std::int16_t magZ,
               std::int16_t magT, std::int16_t headingX10, std::int16_t noHeading)
{
    emit("CCD", ccdFields(tanP, tanR, magX, magY, magZ, magT, headingX10, noHeading));
}

void Host::HDG(std::int16_t heading, std::int16_t deviation, std::int16_t variation, std::int16_t noHeading)
{
    emit("HDG", hdgFields(heading, deviation, variation, noHeading));
}

void Host::HDT(std::int16_t heading, std::int16_t noHeading) { emit("HDT", hdtFields(heading, noHeading)); }

void Host::HPR(std::int16_t heading, std::int16_t headingStatus, std::int16_t pitch, std::int16_t pitchStatus,
               std::int16_t roll, std::int16_t rollStatus)
{
    emit("HPR", hprFields(heading, headingStatus, pitch, pitchStatus, roll, rollStatus));
}

void Host::ASCII(std::int16_t heading) { emit("ASCII", asciiFields(heading)); }

void Host::XDR(std::int16_t pitch, std::int16_t roll, std::int16_t magX, std::int16_t magY, std::int16_t magZ,
               std::int16_t magT, std::int16_t present)
{
    emit("XDR", xdrFields(pitch, roll, magX, magY, magZ, magT, present));
}

void Host::Statistics(std::int32_t nmeaType, std::span<const std::int16_t> data)
{
    // Only the latest Statistics event is kept, overwriting the previous one. Nothing here clears
    // statsArrived once it is set.
    statsArrived = true;
    statsType = nmeaType;
    stats.assign(data.begin(), data.end());
}

void Host::CalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                         std::int16_t graphY, std::int16_t magH)
{
    // The callbacks are empty unless calibrate installs them, so calibration events that arrive
    // otherwise are dropped.
    if (calibration.progress)
        calibration.progress(state, numVectors, rotation, graphX, graphY, magH);
}

void Host::CalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData)
{
    if (calibration.results)
        calibration.results(compData, fitData);
}

void Host::ShowAboutBox(const AboutBoxInfo& about) { std::fprintf(stderr, "%s\n%s\n", about.productLine, about.noticeLine); }

Host::Answer Host::ask(const char* text)
{
    std::fprintf(stderr, "tarselctl: %s\n", text);
    // Every question is printed and answered Cancel, so any confirmation the control asks for is
    // declined.
    return Answer::Cancel;
}

std::vector<Field> Host::hdgFields(std::int16_t heading, std::int16_t deviation, std::int16_t variation,
                                  std::int16_t noHeading) const
{
    // Angles go through the Formatter, while the no_heading flag always stays a raw number.
    return {m_f->angle("heading", heading), m_f->angle("deviation", deviation), m_f->angle("variation", variation),
            Field::number("no_heading", noHeading)};
}

std::vector<Field> Host::hdtFields(std::int16_t heading, std::int16_t noHeading) const
{
    return {m_f->angle("heading", heading), Field::number("no_heading", noHeading)};
}

std::vector<Field> Host::xdrFields(std::int16_t pitch, std::int16_t roll, std::int16_t magX, std::int16_t magY,
                                  std::int16_t magZ, std::int16_t magT, std::int16_t present) const
{
    return {m_f->angle("pitch", pitch), m_f->angle("roll", roll), Field::number("mag_x", magX),
            Field::number("mag_y", magY),  Field::number("mag_z", magZ), Field::number("mag_t", magT),
            Field::number("present", present)};
}

std::vector<Field> Host::hprFields(std::int16_t heading, std::int16_t headingStatus, std::int16_t pitch,
                                  std::int16_t pitchStatus, std::int16_t roll, std::int16_t rollStatus) const
{
    return {m_f->angle("heading", heading),   Formatter::status("heading_status", headingStatus),
            m_f->angle("pitch", pitch),       Formatter::status("pitch_status", pitchStatus),
            m_f->angle("roll", roll),         Formatter::status("roll_status", rollStatus)};
}

std::vector<Field> Host::ccdFields(std::int16_t tanP, std::int16_t tanR, std::int16_t magX, std::int16_t magY,
                                  std::int16_t magZ, std::int16_t magT, std::int16_t heading,
                                  std::int16_t noHeading) const
{
    // Tilts use the tangent conversion, the heading uses the angle conversion, and the magnetic
    // values stay raw.
    return {m_f->tangent("tan_p", tanP),    m_f->tangent("tan_r", tanR), Field::number("mag_x", magX),
            Field::number("mag_y", magY),   Field::number("mag_z", magZ), Field::number("mag_t", magT),
            m_f->angle("heading", heading), Field::number("no_heading", noHeading)};
}

std::vector<Field> Host::rcdFields(std::int16_t tiltAp, std::int16_t tiltAm, std::int16_t tiltBp, std::int16_t tiltBm,
                                  std::int16_t magA, std::int16_t magB, std::int16_t magC, std::int16_t magAsr,
                                  std::int16_t magBsr, std::int16_t magCsr) const
{
    // All ten RCD values are printed raw. This is the only builder that does not touch m_f.
    return {Field::number("tilt_ap", tiltAp), Field::number("tilt_am", tiltAm), Field::number("tilt_bp", tiltBp),
            Field::number("tilt_bm", tiltBm), Field::number("mag_a", magA),     Field::number("mag_b", magB),
            Field::number("mag_c", magC),     Field::number("mag_asr", magAsr), Field::number("mag_bsr", magBsr),
            Field::number("mag_csr", magCsr)};
}

std::vector<Field> Host::asciiFields(std::int16_t heading) const
{
    // 9999: the compass has no heading.
    if (heading == 9999)
        return {Field::none("heading")};
    // The ASCII heading is always divided by 10 under --units, whatever AnglesX10 says: 1234 gives
    // 123.4.
    return {m_f->units() ? Field::decimal("heading", heading / 10.0, 1) : Field::number("heading", heading)};
}

void Host::emit(const char* kind, std::vector<Field> fields)
{
    // Events are dropped when no onEvent handler is set. The fields are moved into the handler.
    if (onEvent)
        onEvent(kind, std::move(fields));
}

}  // namespace tarselctl
