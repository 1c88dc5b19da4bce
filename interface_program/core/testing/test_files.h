#pragma once
// Small helpers for tests that write configuration files and read logs.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace vantor::test {

inline void writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace vantor::test
