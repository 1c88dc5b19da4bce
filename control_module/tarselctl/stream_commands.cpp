// stream and average: events as the compass sends them, and the control's
// statistics over a number of them.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "command.h"

namespace tarselctl {

using namespace tarsel;

// Turns the --types list into a filter, prints each kept event as a record stamped with the
// milliseconds since the start, and pumps the dispatcher until --count records are out, the
// --seconds deadline passes or the port goes away.
int commandStream(Context& x)
{
    const Options& o = x.options;
    expectArgs(o, 0, 0, "stream [--count N] [--types T,...] [--seconds S]");
    ITarselControl& c = x.control();
    Host& host = x.host();
    std::vector<std::string> wanted;
    if (!o.types.empty()) {
        // The appended comma makes the last name end like the others, so one find loop cuts every
        // item; "HDG,,HPR" yields an empty item, which the loop skips.
        std::string list = upper(o.types) + ",";
        for (std::size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
            const std::string t = list.substr(start, comma - start);
            if (t.empty())
                continue;
            // RESET and ALERT are event kinds but not sentence types, so they bypass the name
            // check, which is there to reject unknown names.
            if (t != "RESET" && t != "ALERT")
                sentenceType(t);  // checks the name
            wanted.push_back(t);
        }
    }
    // An empty list means every kind is wanted.
    auto isWanted = [&](const std::string& kind) {
        return wanted.empty() || std::find(wanted.begin(), wanted.end(), kind) != wanted.end();
    };
    // Each of the kNmeaTypeCount types gets a call set by whether it is wanted, so the
    // compass-side events follow the same filter as the callback.
    for (int t = 0; t < kNmeaTypeCount; ++t)
        c.SetEnableNmeaEvent(static_cast<eNmeaType>(t), !isWanted(kTypeNames[t]));

    const auto start = Clock::now();
    long printed = 0;
    host.onEvent = [&](const std::string& kind, std::vector<Field> fields) {
        // Events can still arrive after the count is reached and before pumpUntil checks its
        // condition, so the callback checks the count too; RESET and ALERT, which have no NMEA
        // switch, are filtered only here.
        if (!isWanted(kind) || (o.count && printed >= *o.count))
            return;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        // fields arrives by value, so the "ms" field goes into this event's copy only.
        fields.insert(fields.begin(), Field::number("ms", ms));
        x.out.streamRecord(kind, fields);
        ++printed;
    };
    std::optional<Clock::time_point> deadline;
    if (o.seconds)
        deadline = start + std::chrono::milliseconds(std::llround(*o.seconds * 1000));
    const PumpEnd end = pumpUntil(x.dispatcher(), [&] { return o.count && printed >= *o.count; }, deadline);
    // The callback captures printed, start and wanted by reference, so it is cleared before they
    // go out of scope.
    host.onEvent = nullptr;
    // A session whose port went away ends the stream.
    if (end == PumpEnd::PortGone)
        return fail(TUNE_THREAD_EXIT_ERROR, "stream");
    return kExitOk;
}

// Asks the control to average N CCD or RCD sentences, pumps until the host has the statistics, and
// prints avg, max, min and six_std_dev for each channel.
int commandAverage(Context& x)
{
    const Options& o = x.options;
    expectArgs(o, 2, 2, "average CCD|RCD N");
    ITarselControl& c = x.control();
    Host& host = x.host();
    const std::string type = upper(o.args[0]);
    if (type != "CCD" && type != "RCD")
        throw UsageError("average takes CCD or RCD, not \"" + o.args[0] + "\"");
    const bool ccd = type == "CCD";
    // parseInt keeps N within int16 range, so the cast loses nothing; values the compass cannot
    // average come back as TUNE_DATA_BAD with the hint below.
    const auto count = static_cast<std::int16_t>(parseInt(o.args[1], -32768, 32767, "N"));
    // Cleared before the request so that a flag left over from an earlier run cannot end the wait
    // at once.
    host.statsArrived = false;
    const int r = ccd ? c.AverageCCD(count) : c.AverageRCD(count);
    if (r != TUNE_SUCCESS)
        return fail(r, ccd ? "AverageCCD" : "AverageRCD", r == TUNE_DATA_BAD ? "N must be at least 2 (RCD: or -2 or less)" : "");
    // The compass sends 13.75 sentences a second at full rate; the first three are skipped.
    const int sentences = std::abs(static_cast<int>(count)) + 3;
    // Twice 73 ms per sentence plus five seconds: N = 100 gives 103 * 73 * 2 + 5000 = 20038 ms,
    // and RCD N = -2 gives 5 * 146 + 5000 = 5730 ms.
    const auto deadline = Clock::now() + std::chrono::milliseconds(sentences * 73 * 2 + 5000);
    const PumpEnd end = pumpUntil(x.dispatcher(), [&] { return host.statsArrived; }, deadline);
    if (end == PumpEnd::PortGone)
        return fail(TUNE_THREAD_EXIT_ERROR, ccd ? "AverageCCD" : "AverageRCD");
    if (end != PumpEnd::Done) {
        // On a time-out or an interrupt the sentence's rate is set to RATE_0 before the failure is
        // reported.
        c.PutNmeaRate(ccd ? NMEA_CCD : NMEA_RCD, RATE_0);
        return fail(TUNE_TIMEOUT, ccd ? "AverageCCD" : "AverageRCD",
                    interrupted() ? "interrupted" : "no statistics arrived (is the compass sending " + type + "?)");
    }
    static const char* const ccdNames[] = {"tan_p", "tan_r", "mag_x", "mag_y", "mag_z", "mag_t", "heading"};
    static const char* const rcdNames[] = {"tilt_ap", "tilt_am", "tilt_bp", "tilt_bm", "mag_a",
                                           "mag_b",   "mag_c",   "mag_asr", "mag_bsr", "mag_csr"};
    const int channels = ccd ? 7 : 10;
    // host.stats holds four values per channel, and channel i needs index 4i+3, so a short array
    // prints only its complete groups; a full CCD set is 28 values, a full RCD set 40.
    for (int i = 0; i < channels && 4 * i + 3 < static_cast<int>(host.stats.size()); ++i) {
        const std::int16_t* s = &host.stats[static_cast<std::size_t>(4 * i)];
        const char* name = ccd ? ccdNames[i] : rcdNames[i];
        // Only the seventh CCD channel, the heading, is shown as an angle; every other value is a
        // plain number.
        const bool heading = ccd && i == 6;
        auto value = [&](const char* field, std::int16_t v) {
            return heading ? x.format().angle(field, v) : Field::number(field, v);
        };
        x.out.record({Field::string("channel", name), value("avg", s[0]), value("max", s[1]), value("min", s[2]),
                      value("six_std_dev", s[3])});
    }
    return kExitOk;
}

}  // namespace tarselctl
