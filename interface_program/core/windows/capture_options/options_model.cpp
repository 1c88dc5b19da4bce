/*
 * Keeps two copies of the options: stored, which holds what the capture entries and registry
 * calibration settings hold, and shown, which holds what the inputs hold. load fills both copies,
 * and edits change only shown. apply validates first, then writes capture rows only when not
 * capturing, and calibration settings only when not calibrating and the registry key exists. It
 * then rebuilds stored from what was written and copies it to shown. Numbers are kept as text, so
 * invalid typing can be shown and refused.
 */
#include "core/windows/capture_options/options_model.h"

#include <cmath>

#include "core/capture/capture_specs.h"
#include "core/config/config_file.h"
#include "core/config/text_util.h"
#include "platform/registry.h"

namespace vantor {

namespace {

using Kind = OptionsInput::Kind;

// A whole number within (0, max] (or (0, max) when `below`), or nothing.
std::optional<long> positiveNumber(const std::string& text, double max, bool below)
{
    // Empty or non-numeric text is refused before any value is read.
    if (trimView(text).empty() || !isNumeric(text))
        return std::nullopt;
    const double v = leadingDouble(text);
    // !(v > 0) refuses zero, negatives and NaN. For example, with max 1000 and below false, 1000
    // is accepted and 1000.5 refused.
    if (!(v > 0) || (below ? v >= max : v > max))
        return std::nullopt;
    // lround rounds halves away from zero, so 2.5 gives 3.
    return std::lround(v);
}

}  // namespace

OptionsModel::OptionsModel(CaptureSpecs& specs, ConfigFile& config, platform::Registry& registry)
    : m_specs(specs), m_config(config), m_registry(registry)
{
}

OptionsValues OptionsModel::fromEntries() const
{
    OptionsValues v;
    for (std::size_t i = 0; i < v.rows.size(); ++i) {
        // Reads entries by index without a bounds check, so the specs must hold at least seven
        // entries.
        const CaptureSpec& e = m_specs.entries()[i];
        v.rows[i] = {e.append, std::to_string(e.seriesLength), e.baseFile.string()};
    }
    v.readings = std::to_string(m_calibration.readings);
    v.noise = std::to_string(m_calibration.maxNoise);
    v.samples = std::to_string(m_calibration.sampleNum);
    v.rotation = m_calibration.rotateMinutes;
    return v;
}

bool OptionsModel::load()
{
    // Reset before reading, so nothing from an earlier load survives in fields the read leaves
    // unset.
    m_calibration = CalibrationSettings{};
    m_registryKey = readCalibrationSettings(m_registry, m_calibration);
    m_stored = fromEntries();
    shown = m_stored;
    // The same flag later gates calibration validation and saving.
    return m_registryKey;
}

bool OptionsModel::differs(const OptionsInput& in) const
{
    const auto row = static_cast<std::size_t>(in.row);
    switch (in.kind) {
    case Kind::Append: return shown.rows.at(row).append != m_stored.rows.at(row).append;
    case Kind::Series: return shown.rows.at(row).series != m_stored.rows.at(row).series;
    case Kind::File: return shown.rows.at(row).file != m_stored.rows.at(row).file;
    // Numbers are compared as text, so "5" and "05" count as different.
    case Kind::Readings: return shown.readings != m_stored.readings;
    case Kind::Rotation: return shown.rotation != m_stored.rotation;
    case Kind::Noise: return shown.noise != m_stored.noise;
    case Kind::Samples: return shown.samples != m_stored.samples;
    }
    return false;
}

void OptionsModel::restore(const OptionsInput& in)
{
    const auto row = static_cast<std::size_t>(in.row);
    switch (in.kind) {
    case Kind::Append: shown.rows.at(row).append = m_stored.rows.at(row).append; break;
    case Kind::Series: shown.rows.at(row).series = m_stored.rows.at(row).series; break;
    case Kind::File: shown.rows.at(row).file = m_stored.rows.at(row).file; break;
    case Kind::Readings: shown.readings = m_stored.readings; break;
    case Kind::Rotation: shown.rotation = m_stored.rotation; break;
    case Kind::Noise: shown.noise = m_stored.noise; break;
    case Kind::Samples: shown.samples = m_stored.samples; break;
    }
}

std::optional<OptionsFailure> OptionsModel::validate(bool capturing, bool calibrating) const
{
    if (!capturing) {
        // Empty file names are checked before duplicates and series lengths, so the first refusal
        // found is the one reported.
        for (int i = 0; i < 7; ++i)
            if (trimView(shown.rows[static_cast<std::size_t>(i)].file).empty())
                return OptionsFailure{TextId::SpecifyFileName, {Kind::File, i}, false};
        for (int later = 1; later < 7; ++later)
            for (int earlier = 0; earlier < later; ++earlier)
                if (upperAscii(trimmed(shown.rows[static_cast<std::size_t>(earlier)].file)) ==
                    upperAscii(trimmed(shown.rows[static_cast<std::size_t>(later)].file)))
                    return OptionsFailure{TextId::UniqueFileNames, {Kind::File, later}, false};
        for (int i = 0; i < 7; ++i) {
            const OptionsValues::Row& r = shown.rows[static_cast<std::size_t>(i)];
            // A row that appends has no series length, so it is not checked.
            if (!r.append && !positiveNumber(r.series, kMaxSeriesLength + 1, true))
                return OptionsFailure{TextId::SeriesLengthInvalid, {Kind::Series, i}, true};
        }
    }
    // Calibration numbers are checked only under the same conditions that let apply write them.
    if (!calibrating && m_registryKey) {
        if (!positiveNumber(shown.readings, 1550, false))
            return OptionsFailure{TextId::CalReadingsInvalid, {Kind::Readings, 0}, true};
        if (!positiveNumber(shown.noise, 1000, false))
            return OptionsFailure{TextId::CalNoiseInvalid, {Kind::Noise, 0}, true};
        if (!positiveNumber(shown.samples, 1000, false))
            return OptionsFailure{TextId::CalSamplesInvalid, {Kind::Samples, 0}, true};
    }
    return std::nullopt;
}

std::optional<OptionsFailure> OptionsModel::apply(bool capturing, bool calibrating)
{
    if (auto failure = validate(capturing, calibrating))
        return failure;
    if (!capturing) {
        for (std::size_t i = 0; i < 7; ++i) {
            CaptureSpec& e = m_specs.entries()[i];
            const OptionsValues::Row& r = shown.rows[i];
            e.append = r.append;
            if (!r.append) {
                // Validation passed, so positiveNumber has a value here. An index past the new
                // length starts again at 1; for example, index 8 with a new length of 5 becomes 1.
                e.seriesLength = static_cast<int>(*positiveNumber(r.series, kMaxSeriesLength + 1, true));
                if (e.seriesIndex > e.seriesLength)
                    e.seriesIndex = 1;
            }
            e.baseFile = trimmed(r.file);
            // An appending entry writes straight to its base file; otherwise the series name for
            // the current index is used.
            e.currentFile = e.append ? e.baseFile : seriesName(e.baseFile, e.seriesIndex);
            m_specs.writeEntry(m_config, i);
        }
    }
    if (!calibrating && m_registryKey) {
        const auto store = [this](const char* name, long& current, long wanted) {
            // A setting is written only when it changed, and m_calibration takes the new value
            // only if the write succeeded. A failed write therefore leaves the old value stored
            // and shown.
            if (wanted != current && writeCalibrationSetting(m_registry, name, wanted))
                current = wanted;
        };
        store("MagCalVectors", m_calibration.readings, *positiveNumber(shown.readings, 1550, false));
        store("CalRotateTime", m_calibration.rotateMinutes, shown.rotation);
        store("CalMaxNoise", m_calibration.maxNoise, *positiveNumber(shown.noise, 1000, false));
        store("CalSampleNum", m_calibration.sampleNum, *positiveNumber(shown.samples, 1000, false));
    }
    // What was saved is what the inputs remember (and show) from now on.
    const OptionsValues saved = fromEntries();
    // Parts that were not written keep their earlier stored values. Because shown is then reset to
    // stored, edits in those parts are dropped.
    if (!capturing)
        m_stored.rows = saved.rows;
    if (!calibrating && m_registryKey) {
        m_stored.readings = saved.readings;
        m_stored.noise = saved.noise;
        m_stored.samples = saved.samples;
        m_stored.rotation = saved.rotation;
    }
    shown = m_stored;
    return std::nullopt;
}

std::string OptionsModel::reformatNumber(const std::string& text)
{
    // Non-numeric text comes back unchanged. Numeric text is rounded: "7.5" gives "8" and "3.0"
    // gives "3".
    if (trimView(text).empty() || !isNumeric(text))
        return text;
    return std::to_string(std::lround(leadingDouble(text)));
}

}  // namespace vantor
