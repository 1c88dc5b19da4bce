// tarselctl: the Tarsel control from the command line, for scripts, for
// people without a desktop and for support. It creates the control by its
// ProgID like any host, connects, runs one command and prints what came
// back. docs/tarselctl.md describes every command and its output. A new
// command is a function in the file of its group (command.h) and a row in
// the table below.

#include <cstdio>
#include <string>
#include <string_view>

#include "command.h"
#include "platform/registry.h"

using namespace tarselctl;

namespace {

// Every command, in the order --help lists them.
constexpr Command kCommands[] = {
    {"version", Needs::Port, commandVersion, "version\tthe compass's identity"},
    {"get", Needs::Port, commandGet, "get NAME|ID\tread a compass parameter (names as in eKvxID)"},
    {"set", Needs::Port, commandSet, "set NAME|ID VALUE\twrite a compass parameter"},
    {"rate", Needs::Port, commandRate, "rate TYPE [RATE]\tread or write a sentence's output rate (per minute)"},
    {"query", Needs::Port, commandQuery, "query TYPE\task for one sentence: HDG, HDT, XDR, HPR, CCD or RCD"},
    {"stream", Needs::Port, commandStream, "stream\tprint one line per event the compass causes"},
    {"average", Needs::Port, commandAverage,
     "average CCD|RCD N\tstatistics of N sentences (RCD: -N leaves ID_fSendTiltRef alone)"},
    {"stats", Needs::Port, commandStats, "stats\tthe frame counters of the session"},
    {"log", Needs::Port, commandLog, "log\tthe communication log of the session"},
    {"calibrate", Needs::Control, commandCalibrate,
     "calibrate MODE\ta magnetic calibration: continuous, manual, 3d or vref;\n"
     "\tcommands on standard input: sample, remove, finish, abort\n"
     "calibrate offline FILE\tcompute a calibration from a raw data file (no compass)"},
    {"dump", Needs::Port, commandDump, "dump [FILE]\tevery compass parameter to a settings file (default: standard output)"},
    {"restore", Needs::Port, commandRestore,
     "restore FILE [--dry-run]\twrite a settings file back: what differs, each refused row with its reason"},
    {"register", Needs::Nothing, commandRegister,
     "register [LIBRARY]\tregister the control (default: the libTarsel.so shipped with tarselctl)"},
    {"unregister", Needs::Nothing, commandUnregister, "unregister [LIBRARY]\tremove the registration"},
};

std::string usage()
{
    std::string text = "Usage: tarselctl [OPTIONS] COMMAND [ARGUMENTS]\n\n"
                       "The Tarsel compass through the Tarsel control (\"Tarsel.TarselCtrl.1\").\n\n"
                       "Commands:\n";
    constexpr std::size_t kColumn = 27;  // where the explanations start, after two spaces
    for (const Command& command : kCommands) {
        std::string_view lines = command.usage;
        while (!lines.empty()) {
            const std::size_t end = std::min(lines.find('\n'), lines.size());
            const std::string_view line = lines.substr(0, end);
            const std::size_t tab = line.find('\t');
            std::string synopsis(line.substr(0, tab));
            synopsis.resize(std::max(kColumn, synopsis.size() + 1), ' ');
            text += "  " + synopsis + std::string(line.substr(tab + 1)) + "\n";
            lines.remove_prefix(std::min(end + 1, lines.size()));
        }
    }
    return text + "\n" + kOptionsUsage;
}

int run(int argc, char** argv)
{
    const Options o = parseOptions(argc, argv);
    Output out(stdout, o.json);
    if (o.command == "help") {
        std::fputs(usage().c_str(), stdout);
        return kExitOk;
    }
    // The registration lives in the registry file: say what of it cannot be read.
    {
        const platform::Registry registry;
        for (const std::string& line : registry.damagedLines())
            std::fprintf(stderr, "tarselctl: %s, %s: damaged, ignored%s\n", registry.file().c_str(), line.c_str(),
                         o.command == "register" ? " (rewritten as a comment)" : " (tarselctl register repairs it)");
    }
    const Command* command = nullptr;
    for (const Command& c : kCommands)
        if (o.command == c.name)
            command = &c;
    if (!command)
        throw UsageError("unknown command \"" + o.command + "\"");

    Context context{o, out};
    if (command->needs == Needs::Nothing)
        return command->run(context);

    tarsel::LoadStatus why;
    const std::unique_ptr<Session> session = Session::create(o, &why);
    if (!session) {
        std::fprintf(stderr, "tarselctl: cannot create the control: %s\n", why.message.c_str());
        return kExitLoad;
    }
    context.session = session.get();
    if (command->needs == Needs::Port)
        if (const int status = session->openPort(o); status != kExitOk)
            return status;
    return command->run(context);
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "tarselctl: %s\nTry 'tarselctl --help'.\n", e.what());
        return kExitUsage;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarselctl: %s\n", e.what());
        return kExitInternal;
    }
}
