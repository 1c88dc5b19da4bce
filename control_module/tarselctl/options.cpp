/*
 * Turns the command line into an Options record, and provides the readers that commands use on
 * their own arguments. parseOptions walks argv once. The first word that is not an option becomes
 * the command and later ones become its arguments, so options may stand before or after them. Each
 * reader signals bad input by throwing UsageError, so callers never check a return value. upper()
 * gives the case-insensitive matching that sentenceType and parameter rely on.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace tarselctl {

using namespace tarsel;

// A raw string, so the layout below is printed exactly as written, ending with a line break.
const char* const kOptionsUsage = R"(Options:
  -p, --port N               serial port number (default 1)
  -d, --device PATH          serial device, used as port N
  -b, --baud B               2400, 4800, 9600 or 19200 (default 19200)
      --json                 JSON objects, one per line, instead of tab-separated text
      --units                angles in degrees, tilt tangents as angles (default: raw values)
      --count N              stream: stop after N events; calibrate vref: N records
      --types T,T,...        stream: only these (HDG HDT XDR HPR CCD ASCII RCD RESET ALERT)
      --seconds S            stream: stop after S seconds; stats, log: listen S seconds
                             first (default 1); calibrate: give up after S seconds
      --dry-run              restore: show what would be written, write nothing
  -h, --help                 this text

Exit status: 0 on success; the control's result on failure (10-28, its name
on standard error, e.g. "TUNE_TIMEOUT: ..."); 2 bad usage; 3 the control
cannot be loaded; 4 a calibration failed (its state's name on standard
error, e.g. "CAL_SETUP_ERR: ..."); 5 registration failed; 1 anything else.
)";

long parseInt(const std::string& text, long min, long max, const char* what)
{
    // The text must be a whole number and nothing else. "12x" leaves end on 'x' and fails, and an
    // empty text fails although strtol would give 0 for it. Example: parseInt("32768", 1, 32767,
    // "--port") throws "--port must be a whole number from 1 to 32767, not "32768"".
    char* end = nullptr;
    // strtol sets errno only when it fails, so a stale ERANGE left from earlier would otherwise
    // reject a good number.
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE || v < min || v > max)
        throw UsageError(std::string(what) + " must be a whole number from " + std::to_string(min) + " to " +
                         std::to_string(max) + ", not \"" + text + "\"");
    return v;
}

double parseNumber(const std::string& text, const char* what)
{
    char* end = nullptr;
    // strtod also accepts forms such as "1e3" and "inf"; isfinite then rejects the infinities and
    // NaN.
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(v))
        throw UsageError(std::string(what) + " must be a number, not \"" + text + "\"");
    return v;
}

namespace {

// "-20" is an argument, "-p" an option.
bool isOption(const std::string& a) { return a.size() > 1 && a[0] == '-' && !std::isdigit(static_cast<unsigned char>(a[1])); }

}  // namespace

Options parseOptions(int argc, char** argv)
{
    Options o;
    // Index 0 is the program's own name.
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (!isOption(a)) {
            (o.command.empty() ? o.command : o.args.emplace_back()) = a;
            continue;
        }
        std::string value;
        bool hasValue = false;
        // Only long options are split at '=': "--port=3" gives "--port" and "3", while "-p=3"
        // stays whole and is rejected as unknown.
        if (const auto eq = a.find('='); a.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = a.substr(eq + 1);
            a = a.substr(0, eq);
            hasValue = true;
        }
        // Takes the word after the option and advances i past it, so it is not read again as a
        // positional word. A value that itself begins with '-' is still taken.
        auto next = [&]() -> std::string {
            if (hasValue)
                return value;
            if (i + 1 >= argc)
                throw UsageError(a + " needs a value");
            return argv[++i];
        };
        // Help wins wherever it stands: a command word before it is replaced, and one after it
        // becomes an argument.
        if (a == "-h" || a == "--help")
            o.command = "help";
        else if (a == "--json")
            o.json = true;
        else if (a == "--units")
            o.units = true;
        else if (a == "-p" || a == "--port")
            o.port = static_cast<int>(parseInt(next(), 1, 32767, "--port"));
        else if (a == "-d" || a == "--device")
            o.device = next();
        else if (a == "-b" || a == "--baud") {
            // The range check comes first so that a non-number gets the general message. Then, for
            // example, "--baud 1200" passes parseInt and is refused by the list of four rates.
            const std::string text = next();
            o.baud = parseInt(text, 1, 1000000, "--baud");
            if (o.baud != 2400 && o.baud != 4800 && o.baud != 9600 && o.baud != 19200)
                throw UsageError("--baud must be 2400, 4800, 9600 or 19200, not \"" + text + "\"");
        }
        else if (a == "--count")
            o.count = parseInt(next(), 1, 1000000000, "--count");
        else if (a == "--seconds") {
            // Zero is allowed.
            o.seconds = parseNumber(next(), "--seconds");
            if (*o.seconds < 0)
                throw UsageError("--seconds must not be negative");
        } else if (a == "--types")
            o.types = next();
        else if (a == "--dry-run")
            o.dryRun = true;
        else
            throw UsageError("unknown option " + a);
    }
    // A run given only options, such as "--json", ends here.
    if (o.command.empty())
        throw UsageError("no command given");
    return o;
}

void expectArgs(const Options& o, std::size_t min, std::size_t max, const char* synopsis)
{
    // Example: "dump a b" with min 0 and max 1 throws "usage: tarselctl dump [FILE]".
    if (o.args.size() < min || o.args.size() > max)
        throw UsageError(std::string("usage: tarselctl ") + synopsis);
}

std::string upper(std::string s)
{
    // Each char goes through unsigned char, because toupper with a negative value other than EOF
    // is undefined.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The index of each name is cast to eNmeaType in sentenceType, so this order must follow the
// enum's values.
const char* const kTypeNames[kNmeaTypeCount] = {"HDG", "HDT", "XDR", "HPR", "CCD", "ASCII", "RCD"};

eNmeaType sentenceType(const std::string& name)
{
    // Matching ignores case: "hdt" returns the HDT type.
    const std::string u = upper(name);
    for (int t = 0; t < kNmeaTypeCount; ++t)
        if (u == kTypeNames[t])
            return static_cast<eNmeaType>(t);
    throw UsageError("unknown sentence type \"" + name + "\" (HDG, HDT, XDR, HPR, CCD, ASCII, RCD)");
}

const KvxIdInfo& parameter(const std::string& nameOrId)
{
    // A leading digit makes the text an ID, and the whole text must then be a number in range. So
    // "7abc" is refused and never tried as a name.
    if (!nameOrId.empty() && std::isdigit(static_cast<unsigned char>(nameOrId[0])))
        return *kvxIdInfo(parseInt(nameOrId, 0, kKvxIdCount - 1, "a parameter ID"));
    // Linear scan comparing both sides in upper case; the first matching row is returned.
    for (const KvxIdInfo& row : kKvxIds)
        if (upper(row.name) == upper(nameOrId))
            return row;
    throw UsageError("unknown parameter \"" + nameOrId + "\" (a name such as ID_cHDGrateIndex, or 0-80)");
}

}  // namespace tarselctl
