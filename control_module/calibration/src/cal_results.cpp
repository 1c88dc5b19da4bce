/*
 * Turns a fitted ellipse (2D) or sphere (3D) into the compensation values stored in CompData and
 * FitData, and formats those values as tab-separated matrix-file lines. apply2DFit and apply3DFit
 * work on copies of the caller's arrays and assign them back only at the end, so a nullopt return
 * leaves the arrays unchanged. Both fits compute the same variation figures for candidate centres
 * and use them to choose the Z correction. verticalReferenceZ supplies the vertical-reference
 * candidate, and sphereCentre supplies the 3D one. The matrixLine functions take a prefix built by
 * matrixLinePrefix.
 */
#include "cal_results.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>

namespace tarsel::cal {

namespace {

constexpr double kDegPerRad = 57.2957795;

// Saturates rather than wraps: 40000 becomes 32767 and -40000 becomes -32768. Taking a long lets
// callers add two int16 values without overflowing first.
std::int16_t clamp16(long v)
{
    return static_cast<std::int16_t>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

double hypot3(double x, double y, double z) { return std::sqrt(x * x + y * y + z * z); }

// Six significant digits in the general format, then a tab. std::to_chars ignores the locale. For
// example, 0.000123456789 is written as 0.000123457.
void appendG(std::string& out, double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 6);
    out.append(buf, r.ptr);
    out += '\t';
}

// The last field of a line passes '\n' instead of the tab.
void appendD(std::string& out, long v, char sep = '\t')
{
    out += std::to_string(v);
    out += sep;
}

}  // namespace

// The mean of this value over a set of readings is the denominator of K in every variation figure.
double magnitudeOf(const RawRecord& r) { return hypot3(r.magX, r.magY, r.magZ); }

// The limit uses the same x32768 scale as tanP. For example, maxTiltX10 15 gives tan(1.5°) ≈
// 0.02619, times 32768 ≈ 858, so a point is level only when both |tanP| and |negTanR| are below
// 858.
std::optional<int> verticalReferenceZ(std::span<const CalPoint> points, std::int16_t vReference,
                                      std::uint16_t maxTiltX10)
{
    if (vReference == kNoVerticalReference)
        return std::nullopt;
    // A limit of 90 degrees or more would overflow; beyond it every reading is level anyway.
    double t = std::tan(maxTiltX10 / 10.0 / kDegPerRad) * 32768;
    if (!std::isfinite(t) || t > 1e9 || maxTiltX10 >= 900)
        t = 1e9;
    const long limit = static_cast<long>(t);
    long n = 0, sumZ = 0;
    for (const CalPoint& p : points) {
        if (std::labs(p.tanP) < limit && std::labs(p.negTanR) < limit) {
            ++n;
            sumZ += p.z;
        }
    }
    // When no point is level, the result is 0 rather than nullopt, so callers still treat a
    // reference as present.
    if (n == 0)
        return 0;
    // This is -(mean level Z + Vref), with truncating division. For example, n 4, sumZ 2000 and
    // Vref -600 give (-2000 + 2400) / 4 = 100.
    return static_cast<int>((-sumZ - n * vReference) / n);
}

// Requires exactly one record per point and at least one point. If either the conic fit or its
// geometry fails, nothing is written. The circle fit is only passed back in the outcome.
std::optional<Fit2DOutcome> apply2DFit(const Fit2DInput& in, CompData& comp, FitData& fit)
{
    if (in.points.size() != in.records.size() || in.points.empty())
        return std::nullopt;
    Fit2DOutcome out;
    out.circle = fitCircle(in.points);
    const auto conic = fitEllipse(in.points);
    if (!conic)
        return std::nullopt;
    const auto geo = ellipseGeometry(*conic);
    if (!geo)
        return std::nullopt;
    out.conic = *conic;

    CompData c = comp;
    FitData f = fit;
    // Conic coefficients a..f go to fit slots 0..5.
    for (int i = 0; i < 6; ++i)
        f[static_cast<std::size_t>(i)] = (*conic)[static_cast<std::size_t>(i)];
    f[FD_ANGLE_DEG] = geo->theta * kDegPerRad;
    f[FD_RATIO] = geo->k;
    f[FD_M11] = geo->m11;
    f[FD_M12] = geo->m12;
    f[FD_M22] = geo->m22;

    const double ct = std::cos(geo->theta), st = std::sin(geo->theta);
    c[CD_CENTRE_X] = roundR(geo->x0);
    c[CD_CENTRE_Y] = roundR(geo->y0);
    // The centre rotated by -theta into the ellipse's axis frame.
    c[CD_ROT_CENTRE_X] = roundR(geo->x0 * ct + geo->y0 * st);
    c[CD_ROT_CENTRE_Y] = roundR(geo->y0 * ct - geo->x0 * st);
    // Half of r, with .5 dropped: r 301 gives 151, and r 300 gives 150.
    const double half = std::trunc((geo->r + 1) * 0.5);
    c[CD_HALF_SIZE] = clamp16(half > 32767 ? 32767L : static_cast<long>(half));
    c[CD_RATIO_X10] = roundR(c[CD_HALF_SIZE] * geo->k);
    c[CD_SIZE_SCALED] = roundR(geo->g * geo->r);
    // Fixed point with 16384 as 1.0, so 0.5 is stored as 8192.
    c[CD_M11] = roundR(geo->m11 * 16384);
    c[CD_M12] = roundR(geo->m12 * 16384);
    c[CD_M22] = roundR(geo->m22 * 16384);
    // M21 repeats M12 because the correction matrix is symmetric.
    c[CD_M21] = roundR(geo->m12 * 16384);

    // Statistics over the readings behind the points.
    int userZ = in.setup.userZoffset;
    // The given z0 comes first, then the vertical reference. With neither, z0 is 0.
    const int z0 = in.givenZ0 ? *in.givenZ0 : verticalReferenceZ(in.points, in.setup.vReference, in.maxTiltX10).value_or(0);
    // Reads the rounded centre back from c, so the statistics describe the offsets actually
    // applied.
    const double x0 = c[CD_CENTRE_X], y0 = c[CD_CENTRE_Y];
    c[CD_VAR_TOTAL] = variation(in.records, [](const RawRecord& r) { return magnitudeOf(r); });
    c[CD_VAR_RAW_Z] = variation(in.records, [](const RawRecord& r) { return double(r.magZ); });
    {
        // The points' Z, with K from the same readings.
        double sumM = 0, sum = 0, sum2 = 0;
        const double n = static_cast<double>(in.points.size());
        // Index i pairs each point with its record, which is why the two sizes must match. Here
        // the spread is of levelled Z, while K still comes from the raw magnitudes.
        for (std::size_t i = 0; i < in.points.size(); ++i) {
            sumM += magnitudeOf(in.records[i]);
            sum += in.points[i].z;
            sum2 += double(in.points[i].z) * in.points[i].z;
        }
        // With a single point the denominator would be zero, so the variance is taken as 0.
        double var = n > 1 ? (n * sum2 - sum * sum) / (n * (n - 1)) : 0;
        c[CD_VAR_LEVEL_Z] = sumM > 0 && var > 0 ? roundR(3000.0 / (sumM / n) * std::sqrt(var)) : 0;
    }
    // VAR_XY corrects only X and Y. VAR_XYZ also removes z0, and comparing the two decides whether
    // Z is corrected.
    c[CD_VAR_XY] = variation(in.records, [&](const RawRecord& r) { return hypot3(r.magX - x0, r.magY - y0, r.magZ); });
    c[CD_VAR_XYZ] =
        variation(in.records, [&](const RawRecord& r) { return hypot3(r.magX - x0, r.magY - y0, r.magZ - z0); });

    // Mean tilt: sample records already hold -tanR.
    double sumP = 0, sumR = 0;
    for (const RawRecord& r : in.records) {
        sumP += r.tanP;
        // Sample records already store -tanR. Only ordinary records are negated, so sumR is a sum
        // of -tanR in both cases.
        sumR += in.sampleRecords ? r.tanR : -double(r.tanR);
    }
    const double n = static_cast<double>(in.records.size());
    // Converts the mean tangent back to degrees: a mean tanP of 572 gives atan(0.01746) ≈ 1.0°.
    f[FD_MEAN_PITCH] = std::atan(sumP / n / 32768) * 57.29578;
    f[FD_MEAN_ROLL] = std::atan(sumR / n / 32768) * 57.29578;

    // Readings already have the compass offset subtracted, so the new offset is the old one plus
    // the fitted centre. The sum is widened to long before clamping.
    c[CD_NEW_X_OFFSET] = clamp16(long{in.setup.magXoffset} + c[CD_CENTRE_X]);
    c[CD_NEW_Y_OFFSET] = clamp16(long{in.setup.magYoffset} + c[CD_CENTRE_Y]);
    // Z is corrected only when that steadies the magnitude. On a tie, z0 is applied, and it is
    // also added to the user Z offset.
    if (c[CD_VAR_XY] < c[CD_VAR_XYZ]) {
        c[CD_NEW_Z_OFFSET] = in.setup.magZoffset;
        c[CD_CHOSEN_VAR] = c[CD_VAR_XY];
    } else {
        c[CD_NEW_Z_OFFSET] = clamp16(long{in.setup.magZoffset} + z0);
        userZ += z0;
        c[CD_CHOSEN_VAR] = c[CD_VAR_XYZ];
    }
    c[CD_USER_Z_OFFSET] = clamp16(userZ);
    c[CD_FIGURE] = c[CD_CHOSEN_VAR];

    // Commit point: nothing after the early returns above can fail.
    comp = c;
    fit = f;
    return out;
}

// Sums are exact int64. A record contributes at most 3 x 32768² ≈ 3.2e9 to ss and about 1.06e14 to
// each ssv entry.
std::optional<Vec3d> sphereCentre(std::span<const RawRecord> vectors)
{
    // Running totals in exact integers; the pair sums follow from them:
    // sum over pairs (vk - vm)(vk - vm)' = N sum vv' - (sum v)(sum v)'.
    const long double n = static_cast<long double>(vectors.size());
    // Fewer than four vectors cannot fix a sphere.
    if (vectors.size() < 4)
        return std::nullopt;
    std::int64_t sv[3] = {}, svv[3][3] = {}, ss = 0, ssv[3] = {};
    for (const RawRecord& r : vectors) {
        const std::int64_t v[3] = {r.magX, r.magY, r.magZ};
        const std::int64_t s = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        ss += s;
        for (int i = 0; i < 3; ++i) {
            sv[i] += v[i];
            ssv[i] += s * v[i];
            for (int j = 0; j < 3; ++j)
                svv[i][j] += v[i] * v[j];
        }
    }
    long double m[3][3], rhs[3];
    for (int i = 0; i < 3; ++i) {
        // The pair-sum identity applied to both sides: m = N Σvv' - Σv Σv', and rhs = ½(N Σ|v|²v -
        // Σ|v|² Σv).
        rhs[i] = 0.5L * (n * ssv[i] - static_cast<long double>(ss) * sv[i]);
        for (int j = 0; j < 3; ++j)
            m[i][j] = n * svv[i][j] - static_cast<long double>(sv[i]) * sv[j];
    }
    // Adjugate entries, so the centre is adj·rhs / det without forming an inverse.
    const long double adj00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    const long double adj01 = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    const long double adj02 = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    const long double adj10 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    const long double adj11 = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    const long double adj12 = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    const long double adj20 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    const long double adj21 = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    const long double adj22 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    // First-row cofactor expansion. adj10 and adj20 are the cofactors of m[0][1] and m[0][2].
    const long double det = m[0][0] * adj00 + m[0][1] * adj10 + m[0][2] * adj20;
    const long double diag = m[0][0] * m[1][1] * m[2][2];

    Vec3d c;
    // M is a scatter matrix: det / (product of its diagonal) lies in [0, 1]
    // and is tiny only when the vectors barely span three dimensions.
    if (diag > 0 && det > 1e-12L * diag) {
        c.x = static_cast<double>((adj00 * rhs[0] + adj01 * rhs[1] + adj02 * rhs[2]) / det);
        c.y = static_cast<double>((adj10 * rhs[0] + adj11 * rhs[1] + adj12 * rhs[2]) / det);
        c.z = static_cast<double>((adj20 * rhs[0] + adj21 * rhs[1] + adj22 * rhs[2]) / det);
    } else {
        // Falls back to solving the X-Y block alone, leaving c.z at its default 0, with the same
        // relative threshold.
        const long double det2 = m[0][0] * m[1][1] - m[0][1] * m[1][0];
        const long double diag2 = m[0][0] * m[1][1];
        if (!(diag2 > 0 && det2 > 1e-12L * diag2))
            return std::nullopt;
        c.x = static_cast<double>((m[1][1] * rhs[0] - m[0][1] * rhs[1]) / det2);
        c.y = static_cast<double>((m[0][0] * rhs[1] - m[1][0] * rhs[0]) / det2);
    }
    // The long double quotient can exceed the range of double.
    if (!std::isfinite(c.x) || !std::isfinite(c.y) || !std::isfinite(c.z))
        return std::nullopt;
    return c;
}

std::optional<Fit3DOutcome> apply3DFit(const Fit3DInput& in, CompData& comp)
{
    const auto centre = sphereCentre(in.vectors);
    if (!centre)
        return std::nullopt;
    Fit3DOutcome out;
    out.centre = *centre;
    const Vec3d cc = *centre;

    CompData c = comp;
    c[CD_CENTRE_X] = roundR(cc.x);
    c[CD_CENTRE_Y] = roundR(cc.y);
    // The sphere's Z is held in this slot until the user Z offset is decided below.
    c[CD_USER_Z_OFFSET] = roundR(cc.z);

    const auto zRef = verticalReferenceZ(in.points, in.setup.vReference, in.maxTiltX10);
    out.zRef = zRef ? *zRef : kNoVerticalReference;

    c[CD_VAR_TOTAL] = variation(in.vectors, [](const RawRecord& r) { return magnitudeOf(r); });
    c[CD_VAR_RAW_Z] = variation(in.vectors, [](const RawRecord& r) { return double(r.magZ); });
    c[CD_VAR_XY] = variation(in.vectors, [&](const RawRecord& r) { return hypot3(r.magX - cc.x, r.magY - cc.y, r.magZ); });
    c[CD_VAR_XYZ] =
        variation(in.vectors, [&](const RawRecord& r) { return hypot3(r.magX - cc.x, r.magY - cc.y, r.magZ - cc.z); });
    // With no reference, the level figure is fixed at 1000, and the comparisons below still weigh
    // it against the other figures.
    c[CD_VAR_LEVEL_Z] =
        zRef ? variation(in.vectors,
                         [&](const RawRecord& r) { return hypot3(r.magX - cc.x, r.magY - cc.y, r.magZ - *zRef); })
             : std::int16_t{1000};

    double sumM = 0;
    for (const RawRecord& r : in.vectors)
        sumM += magnitudeOf(r);
    // Half the mean field in counts. For example, a mean magnitude of 500 gives 250.
    const long halfMean = static_cast<long>(sumM / static_cast<double>(in.vectors.size()) / 2);

    int userZ = in.setup.userZoffset;
    int zc = 0;
    int figure;
    const int v5 = c[CD_VAR_LEVEL_Z], v6 = c[CD_VAR_XY], v7 = c[CD_VAR_XYZ];
    // A sphere centre beyond half the field, either way, is not a Z offset.
    if (c[CD_VAR_RAW_Z] < in.minZVariation || std::fabs(cc.z) > halfMean) {
        if (zRef) {
            zc = *zRef;
            userZ += *zRef;
            figure = v5;
        } else {
            figure = v6;
        }
    } else if (v7 > v6 && v5 > v6) {
        figure = v6;
    } else if (zRef && v7 > v5) {
        zc = *zRef;
        userZ += *zRef;
        figure = v5;
    } else {
        // The sphere's Z becomes the Z offset, and the user Z offset is zeroed. For example, v5
        // 300, v6 250 and v7 200 end here with figure 200.
        zc = c[CD_USER_Z_OFFSET];
        userZ = 0;
        figure = v7;
    }
    c[CD_NEW_X_OFFSET] = clamp16(long{in.setup.magXoffset} + c[CD_CENTRE_X]);
    c[CD_NEW_Y_OFFSET] = clamp16(long{in.setup.magYoffset} + c[CD_CENTRE_Y]);
    c[CD_NEW_Z_OFFSET] = clamp16(long{in.setup.magZoffset} + zc);
    c[CD_USER_Z_OFFSET] = clamp16(userZ);
    c[CD_FIGURE] = c[CD_CHOSEN_VAR] = static_cast<std::int16_t>(figure);
    comp = c;
    return out;
}

// Uses local time with its own month table, so the text does not depend on the locale. The % 12
// keeps the month index inside the table.
std::string matrixLinePrefix(std::uint16_t serial, std::chrono::system_clock::time_point when)
{
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%u\t%04d-%s-%02d %02d:%02d:%02d\t", unsigned{serial}, tm.tm_year + 1900,
                  kMonths[tm.tm_mon % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string matrixLine2D(const std::string& prefix, const FitData& fit, const CompData& comp, const CircleFit& circle)
{
    std::string s = prefix;
    // Fixed column order: ratio (7) comes before angle (6), and M21 (23) before M22 (22).
    for (int i : {0, 1, 2, 3, 4, 5, 7, 6, 11, 12})
        appendG(s, fit[static_cast<std::size_t>(i)]);
    for (int i : {10, 11, 12, 13, 14, 20, 21, 23, 22, 0, 1})
        appendD(s, comp[static_cast<std::size_t>(i)]);
    // The circle fit's centre and radius sit between the matrix and the variation figures.
    appendD(s, roundR(circle.u));
    appendD(s, roundR(circle.v));
    appendD(s, roundR(circle.rho));
    for (int i : {3, 4, 5, 6, 8})
        appendD(s, comp[static_cast<std::size_t>(i)]);
    appendD(s, comp[9], '\n');
    return s;
}

std::string matrixLine3D(const std::string& prefix, const CompData& comp, int zRef, int userZoffset)
{
    std::string s = prefix;
    for (int i : {0, 1, 2})
        appendD(s, comp[static_cast<std::size_t>(i)]);
    appendD(s, zRef);
    // Variation figures 3–7, then the chosen figure (24). The user Z offset ends the line.
    for (int i : {3, 4, 5, 6, 7, 24})
        appendD(s, comp[static_cast<std::size_t>(i)]);
    appendD(s, userZoffset, '\n');
    return s;
}

}  // namespace tarsel::cal
