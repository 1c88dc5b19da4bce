// tarselctl dump and restore: every compass parameter to a settings file and
// a settings file back to a compass, in the format of tarsel/settings_file.h
// (the one Vantor32's Save/Load Settings uses).
//
// restore prints one record per row it would write or refuses: action
// (write / written / failed / refused), id, name, current, wanted, reason.
// Rows the compass holds already are not printed.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "command.h"
#include "tarsel/enums.h"
#include "tarsel/kvx_ids.h"
#include "tarsel/settings_file.h"

namespace tarselctl {

namespace ts = tarsel::settings;
using tarsel::ITarselControl;
using tarsel::TUNE_SUCCESS;
using tarsel::TUNE_TIMEOUT;

namespace {

std::string now()
{
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// The compass's identity; the serial number from the parameter table.
int identify(ITarselControl& c, ts::Identity& id)
{
    std::string name, version;
    const int r = c.GetFirmwareVersion(nullptr, &name, &version);
    if (r != TUNE_SUCCESS)
        return fail(r, "GetFirmwareVersion");
    id.name = name;
    id.version = version;
    id.firmwareRev = c.FirmwareRev();
    id.date = now();
    std::int32_t serial = 0;
    if (c.GetCompassParameter(tarsel::ID_wUnitSerialNum, &serial) == TUNE_SUCCESS)
        id.serial = std::to_string(serial);
    return 0;
}

std::string why(int result)
{
    const char* name = tarsel::resultName(result);
    return name ? name : "result " + std::to_string(result);
}

}  // namespace

// Exit status: 0 when every parameter was read; else the result of the
// first read that failed (the file is written all the same, the rows that
// were not read marked in it).
int commandDump(Context& x)
{
    expectArgs(x.options, 0, 1, "dump [FILE]");
    const std::vector<std::string>& args = x.options.args;
    ITarselControl& c = x.control();
    ts::Identity id;
    if (const int status = identify(c, id))
        return status;
    int firstFailure = 0;
    const ts::SettingsFile file =
        ts::readAll(id, c.AnglesX10() ? ts::AngleUnit::Tenths : ts::AngleUnit::Mils, [&](int param) {
            ts::ReadResult r;
            std::int32_t value = 0;
            const int result = c.GetCompassParameter(static_cast<tarsel::eKvxID>(param), &value);
            if (result == TUNE_SUCCESS) {
                r.value = value;
                return r;
            }
            if (!firstFailure)
                firstFailure = fail(result, std::string("GetCompassParameter ") + tarsel::kKvxIds[static_cast<std::size_t>(param)].name);
            r.why = why(result);
            r.timedOut = result == TUNE_TIMEOUT || result == tarsel::TUNE_THREAD_EXIT_ERROR;
            return r;
        });
    const std::string text = ts::format(file);
    if (args.empty()) {
        std::fputs(text.c_str(), stdout);
    } else {
        if (const std::string why = ts::saveText(args[0], text); !why.empty()) {
            std::fprintf(stderr, "tarselctl: cannot write %s: %s\n", args[0].c_str(), why.c_str());
            return kExitInternal;
        }
    }
    return firstFailure;
}

// Exit status: 0 when every planned write succeeded (refused rows are
// printed, and do not change it); the result of the first failed write; 2
// for a file that is not a settings file.
int commandRestore(Context& x)
{
    expectArgs(x.options, 1, 1, "restore FILE [--dry-run]");
    const std::vector<std::string>& args = x.options.args;
    const bool dryRun = x.options.dryRun;
    Output& out = x.out;
    ITarselControl& c = x.control();
    std::ifstream in(args[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "tarselctl: cannot read %s: %s\n", args[0].c_str(), std::strerror(errno));
        return kExitUsage;
    }
    std::ostringstream text;
    text << in.rdbuf();
    const ts::Parsed parsed = ts::parse(text.str());
    if (!parsed.ok()) {
        std::fprintf(stderr, "tarselctl: %s: %s\n", args[0].c_str(), parsed.error.c_str());
        return kExitUsage;
    }

    ts::Target target;
    if (const int status = identify(c, target.identity))
        return status;
    target.angles = c.AnglesX10() ? ts::AngleUnit::Tenths : ts::AngleUnit::Mils;
    std::map<int, long> current;
    for (const ts::Row& row : parsed.file.rows) {
        std::int32_t value = 0;
        const int result = c.GetCompassParameter(static_cast<tarsel::eKvxID>(row.id), &value);
        if (result == TUNE_SUCCESS)
            current[row.id] = value;
        else if (result == TUNE_TIMEOUT || result == tarsel::TUNE_THREAD_EXIT_ERROR)
            return fail(result, std::string("GetCompassParameter ") + tarsel::kKvxIds[static_cast<std::size_t>(row.id)].name);
    }
    std::int32_t radix = 1;
    if (c.GetCompassParameter(tarsel::ID_fDecimalHex, &radix) == TUNE_SUCCESS)
        target.decimalRadix = radix == 1;
    const ts::Plan plan = ts::planRestore(parsed, target, current);

    const auto record = [&out](const char* action, const ts::PlanRow& r, const std::string& reason) {
        out.record({Field::string("action", action), r.id >= 0 ? Field::number("id", r.id) : Field::none("id"),
                    Field::string("name", r.name), Field::string("current", r.currentText),
                    Field::string("wanted", r.wantedText), Field::string("reason", reason)});
    };
    for (const ts::PlanRow& r : plan.refused)
        record("refused", r, r.reason);
    int status = 0;
    for (const ts::PlanRow& r : plan.writes) {
        if (dryRun) {
            record("write", r, "");
            continue;
        }
        const int result = c.PutCompassParameter(static_cast<tarsel::eKvxID>(r.id), static_cast<std::int32_t>(r.wanted));
        if (result == TUNE_SUCCESS) {
            record("written", r, "");
            continue;
        }
        record("failed", r, why(result));
        if (!status)
            status = fail(result, "PutCompassParameter " + r.name);
        if (result == TUNE_TIMEOUT || result == tarsel::TUNE_THREAD_EXIT_ERROR)
            break;  // the compass is not answering: the rest is not tried
    }
    return status;
}

}  // namespace tarselctl
