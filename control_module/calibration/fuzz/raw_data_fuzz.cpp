// libFuzzer target for the offline raw-data reader: the input is a raw data
// file; whatever it holds, reading keeps within the record array, says
// where a bad record is, and a file read in full goes through both fits.

#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "offline.h"

using namespace tarsel::cal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::filesystem::path file = [] {
        char tmpl[] = "/tmp/raw-data-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made)
            std::abort();
        return std::filesystem::path(made) / "raw.txt";
    }();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A small array, so that records past its end are met often.
    std::array<RawRecord, 64> records {};
    const RawDataRead read = readRawDataFile(file, records);
    if (!read.opened || read.used > 64 || read.total < read.used || (read.badLine > 0) == read.problem.empty())
        std::abort();
    if (read.badLine == 0 && read.used >= minimumOfflineRecords(2)) {
        CompData comp {};
        FitData fit = kNeutralFitData;
        OfflineInput in;
        in.records = std::span<const RawRecord>(records.data(), static_cast<std::size_t>(read.used));
        in.tiltAvgNum = 2;
        (void)processOffline(in, comp, fit);
    }
    return 0;
}
