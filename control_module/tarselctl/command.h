#pragma once
// What a tarselctl command is: a function of the run's context that gives
// the exit status, and a row in the table of commands in main.cpp, which
// says what the command needs before it runs and what --help says about it.
// Every command's entry point is declared here, grouped by its file.

#include <vector>

#include "options.h"
#include "output.h"
#include "session.h"

namespace tarselctl {

// Exit statuses besides the control's own results (10–28).
constexpr int kExitOk = 0;
constexpr int kExitInternal = 1;
constexpr int kExitUsage = 2;
constexpr int kExitLoad = 3;
constexpr int kExitCalibration = 4;
constexpr int kExitRegistration = 5;

// What main prepares before the command runs.
enum class Needs {
    Nothing,  // no control (register, unregister)
    Control,  // the control, no port: the command opens it if it wants one
    Port,     // the control with its port open
};

struct Context {
    const Options& options;
    Output& out;
    Session* session = nullptr;  // null when the command needs nothing

    tarsel::ITarselControl& control() const { return session->control(); }
    Host& host() const { return session->host(); }
    tarsel::QueueDispatcher& dispatcher() const { return session->dispatcher(); }
    const Formatter& format() const { return session->format(); }
};

// Returns the exit status; throws UsageError for bad arguments.
using CommandFunction = int (*)(Context&);

struct Command {
    const char* name;
    Needs needs;
    CommandFunction run;
    // Its lines of the usage text: "SYNOPSIS\texplanation", a line of more
    // explanation starting with a tab.
    const char* usage;
};

// compass_commands.cpp: identity, parameters, rates, one sentence.
int commandVersion(Context& x);
int commandGet(Context& x);
int commandSet(Context& x);
int commandRate(Context& x);
int commandQuery(Context& x);

// stream_commands.cpp: events as they come, and their averages.
int commandStream(Context& x);
int commandAverage(Context& x);

// session_commands.cpp: what the session saw.
int commandStats(Context& x);
int commandLog(Context& x);

// calibrate.cpp
int commandCalibrate(Context& x);

// settings_commands.cpp: every parameter to a settings file and back.
int commandDump(Context& x);
int commandRestore(Context& x);

// register_commands.cpp
int commandRegister(Context& x);
int commandUnregister(Context& x);

}  // namespace tarselctl
