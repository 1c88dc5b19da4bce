#pragma once
// tarselctl's command line: the options every command shares, the readers
// of arguments, and bad usage as an exception that main turns into status 2.

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tarsel/kvx_ids.h"
#include "tarsel/tarsel_control.h"

namespace tarselctl {

// Bad usage: main prints it with a pointer to --help and exits with 2.
class UsageError : public std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

struct Options {
    int port = 1;
    std::string device;
    long baud = tarsel::KVX_BAUD_19200;
    bool json = false;
    bool units = false;
    std::optional<long> count;
    std::optional<double> seconds;
    std::string types;
    bool dryRun = false;  // restore: show the plan, write nothing
    std::string command;  // "help" for -h and --help
    std::vector<std::string> args;
};

// Throws UsageError. No command given is bad usage.
Options parseOptions(int argc, char** argv);

// The Options part of the usage text, after the list of commands.
extern const char* const kOptionsUsage;

// Throws UsageError with "usage: tarselctl <synopsis>" unless the command
// has from `min` to `max` arguments.
void expectArgs(const Options& o, std::size_t min, std::size_t max, const char* synopsis);

long parseInt(const std::string& text, long min, long max, const char* what);
double parseNumber(const std::string& text, const char* what);
std::string upper(std::string s);

// The sentence types by their names, in eNmeaType order.
extern const char* const kTypeNames[tarsel::kNmeaTypeCount];
tarsel::eNmeaType sentenceType(const std::string& name);

// A compass parameter by its eKvxID name (any case) or number.
const tarsel::KvxIdInfo& parameter(const std::string& nameOrId);

}  // namespace tarselctl
