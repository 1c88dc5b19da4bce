// libFuzzer target for the profile and registry reader: the input is a
// registry file; every key of every section is read as the programs read
// them, then one value is written (which repairs damaged lines) and the file
// read again. Nothing may crash, loop, or lose the written value.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/profile_file.h"
#include "platform/registry.h"

namespace {

std::filesystem::path scratchFile()
{
    static const std::filesystem::path dir = [] {
        char tmpl[] = "/tmp/profile-fuzz-XXXXXX";
        const char* made = ::mkdtemp(tmpl);
        if (!made)
            std::abort();
        return std::filesystem::path(made);
    }();
    return dir / "registry.ini";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::filesystem::path file = scratchFile();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    {
        platform::ProfileFile profile(file);
        for (const std::string& section : profile.sections())
            for (const auto& [key, value] : profile.entries(section))
                (void)profile.readInt(section, key, 0);
        (void)profile.damagedLines();
    }
    platform::Registry registry(file);
    std::uint32_t n = 0;
    std::string text;
    (void)registry.readDword(platform::Hive::LocalMachine, "Software\\Tarsel\\Control", "CalMaxNoise", n);
    (void)registry.readString(platform::Hive::LocalMachine, "Software\\Tarsel\\Control", "CalMatrixFile", text);
    (void)registry.subKeys(platform::Hive::ClassesRoot, "CLSID");
    if (registry.writeDword(platform::Hive::LocalMachine, "Software\\Tarsel\\Control", "CalMaxNoise", 1234) ==
        platform::RegResult::Ok) {
        // What was written reads back, whatever the file held before.
        if (registry.readDword(platform::Hive::LocalMachine, "Software\\Tarsel\\Control", "CalMaxNoise", n) !=
                platform::RegResult::Ok ||
            n != 1234 || !registry.damagedLines().empty())
            std::abort();
    }
    return 0;
}
