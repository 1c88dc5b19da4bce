/*
 * Runs a calibration offline from a text file of raw records. readRawDataFile reads
 * whitespace-separated 16-bit integers, five per record, and reports the first bad token or an
 * incomplete last record by line. processOffline fits the 3D model on unaveraged points and the
 * ellipse on tilt-averaged points, adding a matrix line for each fit that succeeds. It then emits
 * one tab-separated result line per point, showing the raw record, the levelled point, a point
 * traced on the fitted ellipse and the corrected point.
 */
#include "offline.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "cal_results.h"
#include "levelling.h"

namespace tarsel::cal {

namespace {

// Control characters and bytes outside ASCII as '?', so a quoted token never
// disturbs the terminal it is shown on.
std::string printable(std::string text)
{
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
            c = '?';
    return text;
}

// Lets unique_ptr close the file on every return path.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads white-space-separated tokens and keeps count of lines.
class TokenReader {
public:
    explicit TokenReader(std::FILE* f) : m_f(f) {}

    // The next token (false at the end of the file); `line` is where it starts.
    bool next(std::string& token, long& line)
    {
        int ch;
        // Skips leading whitespace, counting each newline so line stays accurate.
        while ((ch = std::fgetc(m_f)) != EOF && std::isspace(ch))
            if (ch == '\n')
                ++m_line;
        if (ch == EOF)
            return false;
        line = m_line;
        token.clear();
        // Characters past the first 24 are read and dropped, so the token ends at the same place
        // either way.
        while (ch != EOF && !std::isspace(ch)) {
            // Long enough to quote; the rest of a runaway token is skipped.
            if (token.size() < 24)
                token += static_cast<char>(ch);
            ch = std::fgetc(m_f);
        }
        // The whitespace that ended the token has been consumed, so a newline among it is counted
        // here.
        if (ch == '\n')
            ++m_line;
        return true;
    }

private:
    std::FILE* m_f;
    // Line numbers start at 1.
    long m_line = 1;
};

// A whole number within 16 bits, or a description of what is wrong with it.
bool toInt16(const std::string& token, std::int16_t& out, std::string& problem)
{
    const char* begin = token.c_str();
    const char* end = begin + token.size();
    // from_chars rejects a leading '+', so it is skipped: "+5" gives 5.
    if (*begin == '+')
        ++begin;
    long long v = 0;
    const auto r = std::from_chars(begin, end, v);
    // Out of range covers both overflow of long long and a clean number outside 16 bits, such as
    // "40000". A token like "12a" falls to the next check.
    if (r.ec == std::errc::result_out_of_range || (r.ec == std::errc() && r.ptr == end && (v < -32768 || v > 32767))) {
        problem = "\"" + token + "\" is outside -32768 to 32767";
        return false;
    }
    if (r.ec != std::errc() || r.ptr != end) {
        problem = "\"" + printable(token) + "\" is not a whole number";
        return false;
    }
    out = static_cast<std::int16_t>(v);
    return true;
}

std::string resultLine(const RawRecord& r, const CalPoint& p, const std::array<std::int16_t, 2>& trace,
                       const std::array<std::int16_t, 2>& mapped)
{
    // Fourteen columns: the raw record, the levelled point, the traced ellipse point and the
    // mapped point.
    const int v[14] = {r.tanP, r.tanR, r.magX, r.magY, r.magZ, p.tanP, p.negTanR, p.x, p.y, p.z,
                       trace[0], trace[1], mapped[0], mapped[1]};
    std::string s;
    for (int i = 0; i < 14; ++i) {
        s += std::to_string(v[i]);
        s += i == 13 ? '\n' : '\t';
    }
    return s;
}

}  // namespace

RawDataRead readRawDataFile(const std::filesystem::path& path, std::span<RawRecord> out)
{
    RawDataRead result;
    // When the file cannot be opened, opened stays false and nothing else is set.
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "r"));
    if (!f)
        return result;
    result.opened = true;
    TokenReader reader(f.get());
    std::int16_t v[5];
    int have = 0;
    long recordLine = 0;
    std::string token;
    long line = 0;
    while (reader.next(token, line)) {
        if (have == 0)
            recordLine = line;
        if (!toInt16(token, v[have], result.problem)) {
            result.badLine = line;
            return result;
        }
        // Only a complete group of five tokens becomes a record.
        if (++have < 5)
            continue;
        have = 0;
        // Records beyond the capacity of out are still counted in total, so total and used differ
        // when the file is too long.
        if (static_cast<std::size_t>(result.used) < out.size())
            out[static_cast<std::size_t>(result.used++)] = {v[0], v[1], v[2], v[3], v[4]};
        ++result.total;
    }
    if (have != 0) {
        // Twelve tokens give two records and then report, at the line where the third record
        // began, that it has 2 of its 5 values.
        result.badLine = recordLine;
        result.problem = "the record has " + std::to_string(have) + " of its 5 values";
    }
    return result;
}

OfflineOutput processOffline(const OfflineInput& in, CompData& comp, FitData& fit)
{
    OfflineOutput out;
    // The point buffer lives on the heap because kMaxRecords of them are filled twice.
    auto points = std::make_unique<std::array<CalPoint, kMaxRecords>>();
    const auto records = in.records.first(std::min<std::size_t>(in.records.size(), kMaxRecords));

    // The sphere on every record; its levelled points only serve the vertical reference.
    const int n3 = continuousPoints(records, 0, false, *points);
    Fit3DInput in3{records, std::span<const CalPoint>(points->data(), static_cast<std::size_t>(n3)), in.setup,
                   in.maxTiltX10, in.minZVariation};
    if (const auto r3 = apply3DFit(in3, comp)) {
        out.fit3D = true;
        out.matrixLines.push_back(
            matrixLine3D(matrixLinePrefix(in.setup.serialNumber, in.now), comp, r3->zRef, comp[CD_USER_Z_OFFSET]));
    }

    // The ellipse on the continuous-rotation points.
    const int h = in.tiltAvgNum;
    const int n = continuousPoints(records, h, false, *points);
    const auto pts = std::span<const CalPoint>(points->data(), static_cast<std::size_t>(n));
    // The raw records behind the averaged points start h records in, one per point.
    const auto used = n > 0 ? records.subspan(static_cast<std::size_t>(h), static_cast<std::size_t>(n))
                            : std::span<const RawRecord>();
    Fit2DInput in2{pts, used, false, in.setup, in.maxTiltX10, comp[CD_USER_Z_OFFSET]};
    if (const auto r2 = apply2DFit(in2, comp, fit)) {
        out.fit2D = true;
        out.matrixLines.push_back(matrixLine2D(matrixLinePrefix(kOfflineSerialNumber, in.now), fit, comp, r2->circle));
    }
    // Without points there is nothing to trace or list.
    if (n <= 0)
        return out;

    // The fitted ellipse traced across its x-extent, both roots per step.
    const double a = fit[0], b = fit[1], c = fit[2], d = fit[3], e = fit[4], f = fit[5];
    const double m11 = fit[FD_M11], m12 = fit[FD_M12], m22 = fit[FD_M22];
    const double delta = 4 * a * c - b * b;
    const double x0 = delta != 0 ? (b * e - 2 * c * d) / delta : 0;
    const double y0 = delta != 0 ? (b * d - 2 * a * e) / delta : 0;
    std::vector<std::array<std::int16_t, 2>> trace(static_cast<std::size_t>(n), {0, 0});
    const auto map = [&](double u, double y) {
        return std::array<std::int16_t, 2>{roundR(m11 * u + m12 * y), roundR(m12 * u + m22 * y)};
    };
    // The x-extent is where the quadratic in y has a double root: (b^2 - 4ac) x^2 + (4cd - 2be) x
    // + (e^2 - 4cf) = 0 solved for x. p, den and disc are that quadratic's terms.
    const double p = 4 * c * d - 2 * b * e;
    const double den = b * b - 4 * a * c;
    const double disc = p * p - 4 * (e * e - 4 * f * c) * den;
    if (out.fit2D && den != 0 && c != 0 && disc >= 0 && std::isfinite(disc)) {
        const double r1 = (p + std::sqrt(disc)) / (2 * den), r2 = (p - std::sqrt(disc)) / (2 * den);
        const double xmin = std::min(r1, r2), xmax = std::max(r1, r2);
        // Step j fills the upper root at j and the lower root at n - 1 - j. With n = 7 that is 0
        // to 3 and 6 down to 3, where index 3 ends with the lower root; with n = 6 it is 0 to 2
        // and 5 to 3.
        const int halfN = (n - 1) / 2;
        const double step = halfN > 0 ? (xmax - xmin) / halfN : 0;
        for (int j = 0; j <= halfN; ++j) {
            // The 0.01 inset keeps x inside the extent; dq is also clamped at zero for rounding at
            // the ends.
            const double x = std::min(xmin + 0.01 + j * step, xmax - 0.01);
            const double bb = b * x + e, cc = a * x * x + d * x + f;
            double dq = bb * bb - 4 * c * cc;
            if (dq < 0)
                dq = 0;
            const double ya = (-bb + std::sqrt(dq)) / (2 * c) - y0;
            const double yb = (-bb - std::sqrt(dq)) / (2 * c) - y0;
            // Both coordinates are taken relative to the centre before the correction matrix maps
            // them. When the trace conditions fail, the entries stay (0, 0).
            trace[static_cast<std::size_t>(j)] = map(x - x0, ya);
            trace[static_cast<std::size_t>(n - 1 - j)] = map(x - x0, yb);
        }
    }
    for (int k = 0; k < n; ++k) {
        const CalPoint& pt = pts[static_cast<std::size_t>(k)];
        // Record h + k is the one whose field point k levelled.
        out.resultLines.push_back(resultLine(records[static_cast<std::size_t>(h + k)], pt,
                                             trace[static_cast<std::size_t>(k)], map(pt.x - x0, pt.y - y0)));
    }
    return out;
}

}  // namespace tarsel::cal
