#include "offline.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cal_results.h"
#include "levelling.h"

namespace tarsel::cal {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Next integer token; false at the end, on a non-integer or on a value outside 16 bits.
bool nextInt16(std::FILE* f, std::int16_t& out)
{
    int ch;
    do
        ch = std::fgetc(f);
    while (ch != EOF && std::isspace(ch));
    char buf[24];
    std::size_t len = 0;
    while (ch != EOF && !std::isspace(ch)) {
        if (len == sizeof buf)
            return false;
        buf[len++] = static_cast<char>(ch);
        ch = std::fgetc(f);
    }
    if (len == 0)
        return false;
    const char* begin = buf[0] == '+' ? buf + 1 : buf;
    long v = 0;
    const auto r = std::from_chars(begin, buf + len, v);
    if (r.ec != std::errc() || r.ptr != buf + len || v < -32768 || v > 32767)
        return false;
    out = static_cast<std::int16_t>(v);
    return true;
}

std::string resultLine(const RawRecord& r, const CalPoint& p, const std::array<std::int16_t, 2>& trace,
                       const std::array<std::int16_t, 2>& mapped)
{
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

int readRawDataFile(const std::filesystem::path& path, std::span<RawRecord> out)
{
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(path.c_str(), "r"));
    if (!f)
        return -1;
    int n = 0;
    while (static_cast<std::size_t>(n) < out.size()) {
        std::int16_t v[5];
        for (auto& x : v)
            if (!nextInt16(f.get(), x))
                return n;
        out[static_cast<std::size_t>(n++)] = {v[0], v[1], v[2], v[3], v[4]};
    }
    return n;
}

OfflineOutput processOffline(const OfflineInput& in, CompData& comp, FitData& fit)
{
    OfflineOutput out;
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
    const auto used = n > 0 ? records.subspan(static_cast<std::size_t>(h), static_cast<std::size_t>(n))
                            : std::span<const RawRecord>();
    Fit2DInput in2{pts, used, false, in.setup, in.maxTiltX10, comp[CD_USER_Z_OFFSET]};
    if (const auto r2 = apply2DFit(in2, comp, fit)) {
        out.fit2D = true;
        out.matrixLines.push_back(matrixLine2D(matrixLinePrefix(kOfflineSerialNumber, in.now), fit, comp, r2->circle));
    }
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
    const double p = 4 * c * d - 2 * b * e;
    const double den = b * b - 4 * a * c;
    const double disc = p * p - 4 * (e * e - 4 * f * c) * den;
    if (out.fit2D && den != 0 && c != 0 && disc >= 0 && std::isfinite(disc)) {
        const double r1 = (p + std::sqrt(disc)) / (2 * den), r2 = (p - std::sqrt(disc)) / (2 * den);
        const double xmin = std::min(r1, r2), xmax = std::max(r1, r2);
        const int halfN = (n - 1) / 2;
        const double step = halfN > 0 ? (xmax - xmin) / halfN : 0;
        for (int j = 0; j <= halfN; ++j) {
            const double x = std::min(xmin + 0.01 + j * step, xmax - 0.01);
            const double bb = b * x + e, cc = a * x * x + d * x + f;
            double dq = bb * bb - 4 * c * cc;
            if (dq < 0)
                dq = 0;
            const double ya = (-bb + std::sqrt(dq)) / (2 * c) - y0;
            const double yb = (-bb - std::sqrt(dq)) / (2 * c) - y0;
            trace[static_cast<std::size_t>(j)] = map(x - x0, ya);
            trace[static_cast<std::size_t>(n - 1 - j)] = map(x - x0, yb);
        }
    }
    for (int k = 0; k < n; ++k) {
        const CalPoint& pt = pts[static_cast<std::size_t>(k)];
        out.resultLines.push_back(resultLine(records[static_cast<std::size_t>(h + k)], pt,
                                             trace[static_cast<std::size_t>(k)], map(pt.x - x0, pt.y - y0)));
    }
    return out;
}

}  // namespace tarsel::cal
