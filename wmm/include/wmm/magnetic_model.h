#pragma once
// The World Magnetic Model: the main field of the Earth as a spherical-
// harmonic expansion to degree and order 12, with a linear secular
// variation over the model's five years.
//
// The coefficients are read at run time from the published coefficient
// file (a header "epoch name date", rows "n m g h gdot hdot" in nT and
// nT/year, closed by a line of 9s), so a new model is a new file.
//
// One evaluation serves both the navigation module simulator (its DWMM
// answer and the field its sensors feel) and Orbisk (the declination it
// shows beside the module's), so the two can be compared. No Qt.
//
// Threading: a loaded model is read-only; evaluate() may run on any number
// of threads at once.

#include <array>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace wmm {

struct GeodeticPoint {
    double latitudeDeg = 0;   // north positive
    double longitudeDeg = 0;  // east positive
    double heightKm = 0;      // above the WGS-84 ellipsoid
};

// The field in the local geodetic frame, in nanotesla.
struct MagneticField {
    double north = 0;  // X
    double east = 0;   // Y
    double down = 0;   // Z
    double horizontal() const;
    double total() const;
    double declinationDeg() const;  // east of true north positive
    double inclinationDeg() const;  // down positive
};

class MagneticModel {
public:
    static constexpr int kDegree = 12;
    static constexpr double kLifeYears = 5.0;

    // Reads a coefficient file; false with `error` set when the file is
    // missing or malformed (the model is then left empty).
    bool load(const std::filesystem::path& file, std::string& error);
    bool parse(std::istream& in, std::string& error);

    bool loaded() const { return m_loaded; }
    double epoch() const { return m_epoch; }
    const std::string& name() const { return m_name; }
    // Whether a decimal year lies in the model's life (epoch to epoch + 5).
    bool covers(double decimalYear) const;

    MagneticField evaluate(const GeodeticPoint& where, double decimalYear) const;

private:
    using Table = std::array<std::array<double, kDegree + 1>, kDegree + 1>;  // [n][m]
    Table m_g{}, m_h{}, m_gDot{}, m_hDot{};
    double m_epoch = 0;
    std::string m_name;
    bool m_loaded = false;
};

// The decimal year of a calendar date at 0 h; NaN for a date that does not exist.
double decimalYear(int year, int month, int day);

// Where programs look for the coefficients when none are named:
// the shipped WMM2025.COF (beside the executable in a build tree).
std::filesystem::path defaultCoefficientFile();

}  // namespace wmm
