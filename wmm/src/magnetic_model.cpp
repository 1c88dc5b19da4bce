// Evaluation of the World Magnetic Model.
//
// The main field is the gradient of a potential
//
//   V(r, theta, lambda) = a * sum_n (a/r)^(n+1) sum_m (g_nm cos m.lambda + h_nm sin m.lambda) P_nm(cos theta)
//
// with a = 6371.2 km, theta the geocentric colatitude, and P_nm the Schmidt
// semi-normalised associated Legendre functions (no Condon-Shortley phase).
// The Gauss coefficients move linearly in time: g(t) = g + (t - epoch) gdot.
//
// The steps:
//  1. geodetic latitude and height on the WGS-84 ellipsoid become a
//     geocentric radius and latitude;
//  2. the Legendre functions and their theta derivatives come from the
//     Gauss-normalised recursion, scaled by the Schmidt factors;
//  3. the sums give the field in the geocentric frame (north, east, down);
//  4. a rotation by the difference of geocentric and geodetic latitude
//     gives the field in the geodetic frame, whose angle east of north is
//     the declination.
// At the poles the east component divides by sin(theta) = 0; there the
// limit of P_n1 / sin(theta) is used, as only order 1 survives.

#include "wmm/magnetic_model.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <numbers>
#include <sstream>

#include "platform/locations.h"

namespace wmm {

namespace {

constexpr double kWgs84A = 6378.137;                // semi-major axis, km
constexpr double kWgs84F = 1.0 / 298.257223563;     // flattening
constexpr double kWgs84E2 = kWgs84F * (2 - kWgs84F);  // first eccentricity squared
constexpr double kReferenceRadius = 6371.2;         // geomagnetic reference radius, km
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr int N = MagneticModel::kDegree;

using Table = std::array<std::array<double, N + 1>, N + 1>;

// Schmidt semi-normalisation factors for the Gauss-normalised functions.
Table schmidtFactors()
{
    Table s{};
    s[0][0] = 1;
    for (int n = 1; n <= N; ++n) {
        s[n][0] = s[n - 1][0] * (2.0 * n - 1) / n;
        for (int m = 1; m <= n; ++m)
            s[n][m] = s[n][m - 1] * std::sqrt((n - m + 1.0) * (m == 1 ? 2.0 : 1.0) / (n + m));
    }
    return s;
}

double recursionK(int n, int m)
{
    return (static_cast<double>((n - 1) * (n - 1)) - m * m) / ((2.0 * n - 1) * (2.0 * n - 3));
}

}  // namespace

double MagneticField::horizontal() const { return std::hypot(north, east); }
double MagneticField::total() const { return std::sqrt(north * north + east * east + down * down); }
double MagneticField::declinationDeg() const { return std::atan2(east, north) / kDegToRad; }
double MagneticField::inclinationDeg() const { return std::atan2(down, horizontal()) / kDegToRad; }

bool MagneticModel::load(const std::filesystem::path& file, std::string& error)
{
    std::ifstream in(file);
    if (!in) {
        m_loaded = false;
        error = "cannot read the magnetic model file " + file.string();
        return false;
    }
    if (!parse(in, error)) {
        error = file.string() + ": " + error;
        return false;
    }
    return true;
}

bool MagneticModel::parse(std::istream& in, std::string& error)
{
    m_loaded = false;
    m_g = m_h = m_gDot = m_hDot = Table{};
    std::array<std::array<bool, N + 1>, N + 1> seen{};
    std::string line;
    int lineNo = 0;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };

    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") != std::string::npos)
            break;
    }
    {
        std::istringstream header(line);
        if (!(header >> m_epoch >> m_name) || !(m_epoch > 1900 && m_epoch < 2200))
            return bad("the header must give the model's epoch and name");
    }

    bool closed = false;
    while (std::getline(in, line)) {
        ++lineNo;
        if (line.find_first_not_of(" \t\r") == std::string::npos)
            continue;
        if (line.compare(line.find_first_not_of(" \t"), 4, "9999") == 0) {
            closed = true;
            break;
        }
        std::istringstream row(line);
        int n = 0, m = 0;
        double g = 0, h = 0, gDot = 0, hDot = 0;
        if (!(row >> n >> m >> g >> h >> gDot >> hDot))
            return bad("expected n m g h gdot hdot");
        if (n < 1 || n > N || m < 0 || m > n)
            return bad("degree or order out of range");
        if (seen[n][m])
            return bad("coefficient " + std::to_string(n) + "," + std::to_string(m) + " given twice");
        seen[n][m] = true;
        m_g[n][m] = g;
        m_h[n][m] = h;
        m_gDot[n][m] = gDot;
        m_hDot[n][m] = hDot;
    }
    if (!closed)
        return bad("the file ends before its closing line of 9s");
    for (int n = 1; n <= N; ++n)
        for (int m = 0; m <= n; ++m)
            if (!seen[n][m]) {
                error = "coefficient " + std::to_string(n) + "," + std::to_string(m) + " is missing";
                return false;
            }
    m_loaded = true;
    return true;
}

bool MagneticModel::covers(double year) const
{
    return m_loaded && year >= m_epoch && year <= m_epoch + kLifeYears;
}

MagneticField MagneticModel::evaluate(const GeodeticPoint& where, double year) const
{
    // 1. Geodetic to geocentric spherical coordinates.
    const double lat = where.latitudeDeg * kDegToRad;
    const double lon = where.longitudeDeg * kDegToRad;
    const double sinLat = std::sin(lat);
    const double cosLat = std::cos(lat);
    const double primeVertical = kWgs84A / std::sqrt(1 - kWgs84E2 * sinLat * sinLat);
    const double p = (primeVertical + where.heightKm) * cosLat;
    const double z = (primeVertical * (1 - kWgs84E2) + where.heightKm) * sinLat;
    const double r = std::hypot(p, z);
    const double latC = std::asin(z / r);
    const double cosTheta = std::sin(latC);
    const double sinTheta = std::cos(latC);
    const bool atPole = sinTheta < 1e-10;

    // 2. Legendre functions of cos(theta) and their theta derivatives.
    static const Table schmidt = schmidtFactors();
    Table P{}, dP{};
    P[0][0] = 1;
    for (int n = 1; n <= N; ++n) {
        for (int m = 0; m <= n; ++m) {
            if (m == n) {
                P[n][m] = sinTheta * P[n - 1][m - 1];
                dP[n][m] = sinTheta * dP[n - 1][m - 1] + cosTheta * P[n - 1][m - 1];
            } else {
                const double k = n > 1 ? recursionK(n, m) : 0.0;
                const double p2 = n > 1 && m <= n - 2 ? P[n - 2][m] : 0.0;
                const double dp2 = n > 1 && m <= n - 2 ? dP[n - 2][m] : 0.0;
                P[n][m] = cosTheta * P[n - 1][m] - k * p2;
                dP[n][m] = cosTheta * dP[n - 1][m] - sinTheta * P[n - 1][m] - k * dp2;
            }
        }
    }
    // P_n1 / sin(theta) at the pole, by the same recursion without the sine factor.
    std::array<double, N + 1> poleP1{};
    poleP1[1] = 1;
    for (int n = 2; n <= N; ++n)
        poleP1[n] = cosTheta * poleP1[n - 1] - (n > 2 ? recursionK(n, 1) * poleP1[n - 2] : 0.0);

    // 3. The sums, with the coefficients moved to the requested time.
    const double dt = year - m_epoch;
    double bRadial = 0, bTheta = 0, bPhi = 0;
    double ratio = kReferenceRadius / r;
    double ratioPower = ratio * ratio;  // (a/r)^(n+2), starting at n = 0
    for (int n = 1; n <= N; ++n) {
        ratioPower *= ratio;
        for (int m = 0; m <= n; ++m) {
            const double g = m_g[n][m] + dt * m_gDot[n][m];
            const double h = m_h[n][m] + dt * m_hDot[n][m];
            const double cosM = std::cos(m * lon);
            const double sinM = std::sin(m * lon);
            const double pnm = schmidt[n][m] * P[n][m];
            const double dpnm = schmidt[n][m] * dP[n][m];
            const double cosTerm = g * cosM + h * sinM;
            const double sinTerm = g * sinM - h * cosM;
            bRadial += (n + 1) * ratioPower * cosTerm * pnm;
            bTheta -= ratioPower * cosTerm * dpnm;
            if (atPole) {
                if (m == 1)
                    bPhi += ratioPower * sinTerm * schmidt[n][1] * poleP1[n];
            } else {
                bPhi += ratioPower * m * sinTerm * pnm / sinTheta;
            }
        }
    }
    const double northC = -bTheta;
    const double eastC = bPhi;
    const double downC = -bRadial;

    // 4. Geocentric to geodetic frame.
    const double psi = latC - lat;
    MagneticField field;
    field.north = northC * std::cos(psi) - downC * std::sin(psi);
    field.east = eastC;
    field.down = northC * std::sin(psi) + downC * std::cos(psi);
    return field;
}

double decimalYear(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    if (month < 1 || month > 12 || day < 1)
        return std::numeric_limits<double>::quiet_NaN();
    const int inMonth = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    if (day > inMonth)
        return std::numeric_limits<double>::quiet_NaN();
    int dayOfYear = day;
    for (int i = 0; i < month - 1; ++i)
        dayOfYear += kDays[i] + (i == 1 && leap ? 1 : 0);
    return year + (dayOfYear - 1) / (leap ? 366.0 : 365.0);
}

std::filesystem::path defaultCoefficientFile() { return platform::shippedDataDir() / "WMM2025.COF"; }

}  // namespace wmm
