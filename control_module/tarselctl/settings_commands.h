#pragma once
// tarselctl dump and restore: every compass parameter to a settings file and
// a settings file back to a compass, in the format of tarsel/settings_file.h
// (the one Vantor32's Save/Load Settings uses).
//
//   dump [FILE]                 the file to FILE, or to standard output
//   restore FILE [--dry-run]    the plan, then the writes (none with --dry-run)
//
// restore prints one record per row it would write or refuses:
// action (write / written / failed / refused), id, name, current, wanted,
// reason. Rows the compass holds already are not printed.

#include <functional>
#include <string>
#include <vector>

#include "output.h"
#include "tarsel/tarsel_control.h"

namespace tarselctl {

// Reports a failed control call and gives the exit status (main's `fail`).
using FailReport = std::function<int(int result, const std::string& what)>;

// Exit status: 0 when every parameter was read; else the result of the
// first read that failed (the file is written all the same, the rows that
// were not read marked in it).
int commandDump(tarsel::ITarselControl& control, const std::vector<std::string>& args, const FailReport& fail);

// Exit status: 0 when every planned write succeeded (refused rows are
// printed, and do not change it); the result of the first failed write; 2
// for a file that is not a settings file.
int commandRestore(tarsel::ITarselControl& control, const std::vector<std::string>& args, bool dryRun, Output& out,
                   const FailReport& fail);

}  // namespace tarselctl
