#pragma once
// Runs a program as a subprocess and collects its output and exit status.

#include <chrono>
#include <string>
#include <vector>

namespace tarsel::test {

struct ProcessResult {
    int exitCode = -1;  // -1 when it did not end normally
    std::string out;
    std::string err;
    bool timedOut = false;
};

// `argv[0]` is the program's path. The environment is the test's own. A
// program still running after `timeout` is killed.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         std::chrono::milliseconds timeout = std::chrono::seconds(60));

// Splits text into lines (without their line breaks).
std::vector<std::string> splitLines(const std::string& text);
// Splits a line at tabs.
std::vector<std::string> splitTabs(const std::string& line);

}  // namespace tarsel::test
