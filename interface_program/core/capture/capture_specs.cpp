/*
 * Keeps the seven capture entries and their [Capture] lines. setDefaults sets every entry off with
 * its default file name, read parses each line field by field into the entry, and entryLine writes
 * the same six fields back in the same order for writeEntry. seriesName gives the numbered file of
 * a series: the current file is the base file itself for an appending entry and its series slot
 * otherwise.
 */
#include "core/capture/capture_specs.h"

#include <algorithm>

#include "core/config/config_file.h"
#include "core/config/text_util.h"
#include "platform/profile_file.h"

namespace vantor {

namespace fs = std::filesystem;

fs::path seriesName(const fs::path& file, int n)
{
    const std::string name = file.filename().string();
    // Splits at the last dot: "data.v2.txt" and 4 give "data.v2-4.txt", and ".log" gives "-4.log".
    const std::size_t dot = name.rfind('.');
    const std::string series = dot == std::string::npos
                                   ? name + "-" + std::to_string(n)
                                   : name.substr(0, dot) + "-" + std::to_string(n) + name.substr(dot);
    return file.parent_path() / series;
}

void CaptureSpecs::setDefaults(const fs::path& capturedDataDir, const std::array<std::string, 7>& names)
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        CaptureSpec& e = m_entries[i];
        // Resets every field, so values left from an earlier read do not survive.
        e = CaptureSpec{};
        e.bit = kCaptureBits[i];
        e.name = names[i];
        e.baseFile = capturedDataDir / (e.name + ".txt");
        // The first slot of the series, matching the default index of 1.
        e.currentFile = capturedDataDir / (e.name + "-1.txt");
    }
    enabledTypes = activeTypes = 0;
    captureOn = false;
}

void CaptureSpecs::read(const ConfigFile& config)
{
    enabledTypes = 0;
    for (CaptureSpec& e : m_entries) {
        const std::vector<std::string> f = splitFields(config.read("Capture", e.name), ',');
        if (f.size() < 4)
            continue;
        if (platform::leadingNumber(f[0]) == 1)
            enabledTypes |= e.bit;
        // A negative count becomes 0, meaning no limit.
        e.countLimit = std::max(0L, platform::leadingNumber(f[1]));
        e.append = platform::leadingNumber(f[2]) != 0;
        // Hand-edited lines can hold any number; the rotation needs 1 … 99.
        e.seriesLength = static_cast<int>(std::clamp(platform::leadingNumber(f[3]), 1L, long{kMaxSeriesLength}));
        if (f.size() >= 5)
            e.seriesIndex = static_cast<int>(platform::leadingNumber(f[4]));
        // Checked after the length is clamped, so an index past a shortened series starts again at
        // 1.
        if (e.seriesIndex < 1 || e.seriesIndex > e.seriesLength)
            e.seriesIndex = 1;
        if (f.size() >= 6) {
            // The file name is the last field; a name holding commas keeps them.
            const std::string file =
                trimmed(joinFields(std::vector<std::string>(f.begin() + 5, f.end()), ","));
            if (!file.empty())
                e.baseFile = file;
        }
        e.currentFile = e.append ? e.baseFile : seriesName(e.baseFile, e.seriesIndex);
    }
    // The active set follows the configured one after reading.
    activeTypes = enabledTypes;
}

std::string CaptureSpecs::entryLine(std::size_t i) const
{
    const CaptureSpec& e = m_entries.at(i);
    // The field order matches what read expects, and a file name with commas reads back whole,
    // because read joins the last fields again.
    return std::string((enabledTypes & e.bit) ? "1" : "0") + "," + std::to_string(e.countLimit) + "," +
           (e.append ? "1" : "0") + "," + std::to_string(e.seriesLength) + "," + std::to_string(e.seriesIndex) +
           "," + e.baseFile.string();
}

bool CaptureSpecs::writeEntry(ConfigFile& config, std::size_t i) const
{
    return config.write("Capture", m_entries.at(i).name, entryLine(i));
}

CaptureSpec* CaptureSpecs::byBit(int bit)
{
    for (CaptureSpec& e : m_entries)
        if (e.bit == bit)
            return &e;
    // nullptr when no entry has the bit.
    return nullptr;
}

}  // namespace vantor
