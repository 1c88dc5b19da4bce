/*
 * Models the firmware's processing path. correct turns one raw sample into offset- and
 * alignment-corrected field counts and tilt sines; SignalChain::measure low-pass filters them,
 * applies the tilt freeze and smooths the heading; evaluate turns the result into a Reading with
 * headings, angles, alarm statuses and output words. SignalChain keeps the filter, freeze and
 * heading state between calls, while average is static and feeds the mean of a batch straight to
 * evaluate.
 */
#include "signal_chain.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tarsel_sim {

namespace {

constexpr double kRad = std::numbers::pi / 180.0;

// 6400 mils to the turn: 1600 mils is 90°, 889 mils is 50.0°.
double milsToDegrees(int mils) { return mils * 360.0 / 6400.0; }
int degreesToMils(double degrees) { return static_cast<int>(std::lround(degrees * 6400.0 / 360.0)); }

double wrap180(double degrees)
{
    // fmod keeps the dividend's sign, so both ends are folded; the result lies in (−180°, 180°].
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0)
        d -= 360.0;
    if (d <= -180.0)
        d += 360.0;
    return d;
}

double wrap360(double degrees)
{
    double d = std::fmod(degrees, 360.0);
    // The result lies in [0°, 360°).
    return d < 0 ? d + 360.0 : d;
}

struct Tilt {
    double tp = 0, tr = 0;        // tangents as the levelling uses them
    double pitch = 0, roll = 0;   // Euler angles, degrees
};

Tilt tiltFrom(double sinA, double sinB)
{
    // up_z from the two sines, floored at 1e-9 so a near-vertical axis gives large tangents
    // instead of a division by zero or a NaN; tp = sinA/uz and tr = sinB/uz are the levelling's
    // up_x/up_z and up_y/up_z.
    const double uz = std::sqrt(std::max(1e-9, 1.0 - sinA * sinA - sinB * sinB));
    // Pitch is asin of sinA; roll is atan2(sinB, uz), which with uz > 0 stays within ±90°.
    return {sinA / uz, sinB / uz, std::asin(std::clamp(sinA, -1.0, 1.0)) / kRad, std::atan2(sinB, uz) / kRad};
}

// Pitch and roll from the input rows instead of the tilt sensor.
Corrected withInputTilt(Corrected c, const CompassMemory& memory)
{
    const double pitch = milsToDegrees(memory.rawValue(ID_iPitchInput)) * kRad;
    const double roll = milsToDegrees(memory.rawValue(ID_iRollInput)) * kRad;
    // These are up's forward and lateral components for that pitch and roll, so the stored angles
    // pass through the same levelling as sensed ones.
    c.sinA = std::sin(pitch);
    c.sinB = std::sin(roll) * std::cos(pitch);
    return c;
}

Corrected blend(const Corrected& old, const Corrected& now, double tiltWeight, double magWeight)
{
    Corrected c;
    // A weight of 1 takes the new value outright; 0.25 moves a quarter of the way.
    c.sinA = old.sinA + tiltWeight * (now.sinA - old.sinA);
    c.sinB = old.sinB + tiltWeight * (now.sinB - old.sinB);
    c.mag = old.mag + magWeight * (now.mag - old.mag);
    return c;
}

}  // namespace

Corrected correct(const RawSample& s, const CompassMemory& memory)
{
    // Set/reset flipping cancels the bridges' own offsets.
    const Vec3 raw {(s.magSet[0] - s.magReset[0]) / 2.0, (s.magSet[1] - s.magReset[1]) / 2.0,
                    (s.magSet[2] - s.magReset[2]) / 2.0};
    const Vec3 offsets {static_cast<double>(memory.rawValue(ID_iMagXoffset)),
                        static_cast<double>(memory.rawValue(ID_iMagYoffset)),
                        static_cast<double>(memory.rawValue(ID_iMagZoffset))};
    // Gains are fixed point with 16384 as 1.0; the matrix's top-left entry is always 1.0.
    const auto g = [&](int id) { return memory.rawValue(id) / 16384.0; };
    Mat3 align;
    align.m = {{{1.0, g(ID_iMagXYgain), g(ID_iMagXZgain)},
                {g(ID_iMagYXgain), g(ID_iMagYgain), g(ID_iMagYZgain)},
                {g(ID_iMagZXgain), g(ID_iMagZYgain), g(ID_iMagZgain)}}};

    Corrected c;
    c.mag = align * (raw - offsets);
    // With the default scale 16384 (1.0) the electrode gain cancels: a half difference of 4000
    // counts gives a sine of 0.5, i.e. 30°.
    const double scale = g(ID_wTiltScaleFactor) / kTiltElectrodeGain;
    // Electrode offsets are subtracted in counts before scaling; the clamp keeps asin in tiltFrom
    // defined.
    c.sinA = std::clamp(((s.tilt[0] - s.tilt[1]) / 2.0 - memory.rawValue(ID_wTiltAoffset)) * scale, -1.0, 1.0);
    c.sinB = std::clamp(((s.tilt[2] - s.tilt[3]) / 2.0 - memory.rawValue(ID_wTiltBoffset)) * scale, -1.0, 1.0);
    // Only the tilt is replaced; the field stays the sensed one.
    if (memory.rawValue(ID_fInternalPitchRoll) == 0)
        c = withInputTilt(c, memory);
    return c;
}

Reading evaluate(const Corrected& outputs, const Corrected& headingTilt, const RawSample& raw,
                 const CompassMemory& memory, const double* smoothedHeading)
{
    Reading r;
    const Tilt out = tiltFrom(outputs.sinA, outputs.sinB);
    const Tilt forHeading = tiltFrom(headingTilt.sinA, headingTilt.sinB);

    const int vref = memory.rawValue(ID_iMagVreference);
    // A smoothed heading passed in by measure takes the place of the computed one; otherwise the
    // field is levelled with the heading tilt, using the vertical reference unless it holds
    // kVreferenceNotSet.
    r.sensorHeading = smoothedHeading ? *smoothedHeading
                                      : tiltCompensatedHeading(outputs.mag, forHeading.tp, forHeading.tr,
                                                               vref == kVreferenceNotSet ? std::nullopt
                                                                                         : std::optional<double>(vref));
    // Deviation and variation are summed in mils and subtracted: a 5° sensor heading with 10° in
    // total gives 355°.
    r.heading = wrap360(r.sensorHeading -
                        milsToDegrees(memory.rawValue(ID_iDeviation) + memory.rawValue(ID_iVariation)));

    // Tilt levels are in mils like every angle the compass keeps.
    const int alarm = memory.rawValue(ID_wTiltAlarmMax);
    const int warn = memory.rawValue(ID_wTiltAlarmHigh);
    const auto judge = [&](double degrees, char& status, bool& valid) {
        const int mils = std::abs(degreesToMils(degrees));
        // With the defaults 889 and 711, 45° (800 mils) gives 'O' and 55° (978 mils) gives 'P';
        // only 'P' makes the angle invalid.
        status = mils > alarm ? 'P' : (mils > warn ? 'O' : 'N');
        valid = status != 'P';
    };
    judge(out.pitch, r.pitchStatus, r.pitchValid);
    judge(out.roll, r.rollStatus, r.rollValid);
    // The offsets apply after judging, so the alarms see the uncorrected angles.
    r.pitch = out.pitch + milsToDegrees(memory.rawValue(ID_iPitchOffset));
    r.roll = out.roll + milsToDegrees(memory.rawValue(ID_iRollOffset));

    const double total = norm(outputs.mag);
    // Either field alarm, or an invalid pitch or roll, makes the heading invalid.
    const bool fieldAlarm = total > memory.rawValue(ID_wMagHighAlarmLevel) || total < memory.rawValue(ID_wMagLowAlarmLevel);
    const bool fieldWarn = total > memory.rawValue(ID_wMagHighWarnLevel) || total < memory.rawValue(ID_wMagLowWarnLevel);
    r.headingValid = r.pitchValid && r.rollValid && !fieldAlarm;
    // 'L' when invalid, else 'M' on a field warning, else 'N'; a tilt 'O' alone leaves the heading
    // 'N'.
    r.headingStatus = !r.headingValid ? 'L' : (fieldWarn ? 'M' : 'N');

    const auto clamp16 = [](double v) { return static_cast<int>(std::clamp(std::lround(v), -32768L, 32767L)); };
    r.magX = clamp16(outputs.mag.x);
    r.magY = clamp16(outputs.mag.y);
    r.magZ = clamp16(outputs.mag.z);
    r.magT = clamp16(total);
    // Tangents in units of 1/32768: a 45° pitch gives tp = 1, which clamps to 32767. Roll's
    // tangent goes out negated.
    r.tanP = clamp16(out.tp * 32768.0);
    r.tanR = clamp16(-out.tr * 32768.0);
    r.tilt = raw.tilt;
    r.magSet = raw.magSet;
    r.magReset = raw.magReset;
    return r;
}

Reading SignalChain::measure(const RawSample& sample, const CompassMemory& memory)
{
    const Corrected now = correct(sample, memory);
    const int tiltTC = memory.rawValue(ID_cTiltTC);
    // ID_cMagTC applies only when ID_fUseTimeConstantM is 1; otherwise the field filter uses the
    // tilt constant.
    const int magTC = memory.rawValue(ID_fUseTimeConstantM) == 1 ? memory.rawValue(ID_cMagTC) : tiltTC;
    // A time constant of n measurements: each one moves the output 1/(n+1) of the way.
    m_filtered = m_valid ? blend(m_filtered, now, 1.0 / (tiltTC + 1), 1.0 / (magTC + 1)) : now;
    // Set after the blend, so only the first measurement after resetFilters or a reset jump takes
    // the sample unblended.
    m_valid = true;

    if (memory.rawValue(ID_fFreezeTilt) == 1) {
        // The tilt is captured only on the measurement that turns the freeze on; while the flag
        // stays 1, that same tilt is reused.
        if (!m_frozen)
            m_frozenTilt = m_filtered;
        m_frozen = true;
    } else {
        m_frozen = false;
    }
    Corrected headingTilt = m_filtered;
    Corrected outputs = m_filtered;
    if (m_frozen) {
        headingTilt.sinA = m_frozenTilt.sinA;
        headingTilt.sinB = m_frozenTilt.sinB;
        // With ID_fNoFreezePR at 0 the reported pitch and roll freeze too; at 1 only the heading
        // uses the frozen tilt. The field keeps filtering either way.
        if (memory.rawValue(ID_fNoFreezePR) == 0) {
            outputs.sinA = m_frozenTilt.sinA;
            outputs.sinB = m_frozenTilt.sinB;
        }
    }

    // The heading filter: below the knee the heading moves a fraction of the
    // difference per measurement; a jump above the reset level restarts the
    // low-pass filters as well.
    Reading plain = evaluate(outputs, headingTilt, sample, memory);
    const int knee = memory.rawValue(ID_wSLKnee);
    const int gain = memory.rawValue(ID_wSLDiffGain);
    // Smoothing is off when knee or gain is 0, at full gain 65535, or before the first heading;
    // the heading then follows the sensor.
    if (knee == 0 || gain == 0 || gain == 65535 || !m_headingValid) {
        m_heading = plain.sensorHeading;
        m_headingValid = true;
        return plain;
    }
    // Shortest signed difference: from 350° to 10° is +20°, or 356 mils.
    const double diff = wrap180(plain.sensorHeading - m_heading);
    const int diffMils = std::abs(degreesToMils(diff));
    const int resetLevel = memory.rawValue(ID_wSLResetLevel);
    // A jump beyond the reset level takes the new heading and clears m_valid, so the next
    // measurement restarts the low-pass filters from its sample.
    if (resetLevel > 0 && diffMils > resetLevel) {
        m_valid = false;
        m_heading = plain.sensorHeading;
    } else if (diffMils <= knee) {
        // Within the knee the heading moves gain/65535 of the way: a gain of 32768 closes about
        // half of a 20° gap.
        m_heading = wrap360(m_heading + diff * gain / 65535.0);
    } else {
        // Beyond the knee but within any reset level the heading jumps without touching the
        // filters.
        m_heading = plain.sensorHeading;
    }
    // Evaluated again so the reading carries the smoothed heading.
    return evaluate(outputs, headingTilt, sample, memory, &m_heading);
}

Reading SignalChain::average(const std::vector<RawSample>& samples, const CompassMemory& memory)
{
    // No samples give a default Reading.
    if (samples.empty())
        return {};
    Corrected sum;
    std::array<double, 4> tilt {};
    std::array<double, 3> set {}, reset {};
    for (const RawSample& s : samples) {
        const Corrected c = correct(s, memory);
        sum.mag = sum.mag + c.mag;
        sum.sinA += c.sinA;
        sum.sinB += c.sinB;
        for (std::size_t i = 0; i < 4; ++i)
            tilt[i] += s.tilt[i];
        for (std::size_t i = 0; i < 3; ++i) {
            set[i] += s.magSet[i];
            reset[i] += s.magReset[i];
        }
    }
    const double n = static_cast<double>(samples.size());
    Corrected mean;
    mean.mag = (1.0 / n) * sum.mag;
    mean.sinA = sum.sinA / n;
    mean.sinB = sum.sinB / n;
    RawSample raw;
    // The raw counts are averaged and rounded as well, so the reading's raw fields show the mean
    // sample.
    for (std::size_t i = 0; i < 4; ++i)
        raw.tilt[i] = static_cast<int>(std::lround(tilt[i] / n));
    for (std::size_t i = 0; i < 3; ++i) {
        raw.magSet[i] = static_cast<int>(std::lround(set[i] / n));
        raw.magReset[i] = static_cast<int>(std::lround(reset[i] / n));
    }
    // The mean serves as both outputs and heading tilt: no freeze, filter or heading smoothing
    // applies here.
    return evaluate(mean, mean, raw, memory);
}

}  // namespace tarsel_sim
