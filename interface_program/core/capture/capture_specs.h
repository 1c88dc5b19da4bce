#pragma once
// The seven capture entries: for each sentence type, the file its captured
// sentences go to, whether a capture appends, the rotating series of files
// and the count limit. Start-up sets the defaults and reads each entry's
// [Capture] line; the capture engine and the options window use them.
//
//   [Capture]
//   HDG=1,0,0,3,2,/home/ann/.local/share/vantor/CapturedData/HDG.txt
//       enabled, count limit, append, series length, series index, base file

#include <array>
#include <filesystem>
#include <string>

#include "core/link/sentence_types.h"

namespace vantor {

class ConfigFile;

struct CaptureSpec {
    int bit = 0;
    std::string name;  // also the entry's key under [Capture]
    std::filesystem::path baseFile;
    std::filesystem::path currentFile;
    long nextPos = 1;
    bool append = false;
    int seriesLength = 5;
    int seriesIndex = 1;
    long countLimit = 0;  // 0: until stopped
    long captured = 0;
};

// Entry index order: CCD, HDG, HDT, HPR, RCD, XDR, Ascii.
inline constexpr std::array<int, 7> kCaptureBits{kBitCCD, kBitHDG, kBitHDT, kBitHPR, kBitRCD, kBitXDR, kBitAscii};
inline constexpr int kMaxSeriesLength = 99;

// "HDG.txt" and 3 give "HDG-3.txt" in the same directory; a name without a
// "." gets "-3" at its end.
std::filesystem::path seriesName(const std::filesystem::path& file, int n);

class CaptureSpecs {
public:
    // Defaults; `names` are the type names in entry order.
    void setDefaults(const std::filesystem::path& capturedDataDir, const std::array<std::string, 7>& names);
    // Reads each entry's [Capture] key; entries with fewer than four fields keep their defaults.
    void read(const ConfigFile& config);
    // The [Capture] line of entry i.
    std::string entryLine(std::size_t i) const;
    bool writeEntry(ConfigFile& config, std::size_t i) const;

    std::array<CaptureSpec, 7>& entries() { return m_entries; }
    const std::array<CaptureSpec, 7>& entries() const { return m_entries; }
    CaptureSpec* byBit(int bit);

    int enabledTypes = 0;  // the configured set
    int activeTypes = 0;   // the types being captured now
    bool captureOn = false;

private:
    std::array<CaptureSpec, 7> m_entries;
};

}  // namespace vantor
