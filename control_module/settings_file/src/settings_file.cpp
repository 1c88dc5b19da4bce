/*
 * Turns a compass's parameters into a readable text file and back, and works out which rows of
 * such a file may be written to a compass. readAll asks a caller-supplied reader for each
 * parameter in table order, and format prints the result under a block of identity headings.
 * saveText puts the text on disk through a temporary file and a rename. parse reads text back into
 * a SettingsFile, along with per-row problems and the unit each angle row used, and sorts the rows
 * by ID. planRestore then compares those rows with the compass's present values and splits them
 * into writes, refusals and two counts. Names, types and help texts all come from the kvx ID
 * table.
 */
#include "tarsel/settings_file.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>
#include <set>

#include "tarsel/kvx_ids.h"

namespace tarsel::settings {

namespace {

// Strips whitespace from both ends without copying; the result still points into the caller's
// text.
std::string_view trim(std::string_view s)
{
    // The cast to unsigned char keeps isspace defined for bytes above 127.
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

const char* unitName(AngleUnit u)
{
    return u == AngleUnit::Tenths ? "deg" : "mil";
}

// Only the exact lower-case names are units; anything else gives nothing, and the caller reports
// either the row or the whole file.
std::optional<AngleUnit> unitFromName(std::string_view s)
{
    if (s == "deg")
        return AngleUnit::Tenths;
    if (s == "mil")
        return AngleUnit::Mils;
    return std::nullopt;
}

// The range a row's raw value lies in, as the control reports it.
std::pair<long, long> rowRange(const KvxIdInfo& row)
{
    // Flag rows are checked first, so their range is 0..1 whatever their type letter; any type
    // other than 'B' or 'W' falls back to signed 16-bit.
    if (isFlagRow(row))
        return {0, 1};
    switch (row.type) {
    case 'B': return {0, 255};
    case 'W': return {0, 65535};
    default: return {-32768, 32767};
    }
}

// A whole number, or one with a fraction when `tenths` (one decimal at most
// matters; halves go to the even neighbour).
std::optional<long> parseNumber(std::string_view s, bool tenths)
{
    s = trim(s);
    if (s.empty())
        return std::nullopt;
    std::size_t i = 0;
    bool negative = false;
    if (s[0] == '-' || s[0] == '+') {
        negative = s[0] == '-';
        ++i;
    }
    long long whole = 0;
    std::size_t digits = 0;
    for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++digits)
        whole = std::min(whole * 10 + (s[i] - '0'), 100000000LL);
    long long fraction = 0;  // in hundredths, for rounding the tenths
    std::size_t fractionDigits = 0;
    if (i < s.size() && s[i] == '.') {
        // A decimal point on a row that is not in tenths makes the value invalid, so "2.5" for a
        // byte row is refused rather than cut to 2.
        if (!tenths)
            return std::nullopt;
        ++i;
        // Only the first two fraction digits are kept; a single digit is scaled to hundredths, so
        // "1.5" and "1.50" both give 50.
        for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i, ++fractionDigits)
            if (fractionDigits < 2)
                fraction = fraction * 10 + (s[i] - '0');
        if (fractionDigits == 1)
            fraction *= 10;
    }
    // Leftover characters (a letter, a unit, a second point) or no digits at all are refused: "-"
    // alone fails, while ".5" and "5." pass.
    if (i != s.size() || (digits == 0 && fractionDigits == 0))
        return std::nullopt;
    if (!tenths)
        return static_cast<long>(negative ? -whole : whole);
    // Rounding works on the magnitude before the sign goes on: "1.25" gives t = 12 with rest 5 and
    // stays 12 (even), "1.35" gives 13 and becomes 14, "-1.25" gives -12.
    long long t = whole * 10 + fraction / 10;
    const long long rest = fraction % 10;
    if (rest > 5 || (rest == 5 && (t % 2) == 1))
        ++t;
    return static_cast<long>(negative ? -t : t);
}

std::string formatTenths(long raw)
{
    // Works on the magnitude because dividing the signed value would give 0 for -9..-1 and lose
    // the sign; -5 becomes "-0.5".
    const long m = raw < 0 ? -raw : raw;
    return (raw < 0 ? "-" : "") + std::to_string(m / 10) + "." + std::to_string(m % 10);
}

}  // namespace

bool isAngleRow(int id)
{
    // An ID the table does not know is never an angle row.
    const KvxIdInfo* row = kvxIdInfo(id);
    return row && tarsel::isAngleRow(*row);
}

long convertAngle(long value, AngleUnit from, AngleUnit to)
{
    if (from == to)
        return value;
    // 3600 tenths of a degree are 6400 mils.
    const long long num = from == AngleUnit::Tenths ? 16 : 9;
    // Tenths to mils multiply by 16/9, mils to tenths by 9/16; for example 900 tenths give 14400 /
    // 9 = 1600 mils.
    const long long den = from == AngleUnit::Tenths ? 9 : 16;
    const long long scaled = static_cast<long long>(value) * num;
    long long q = scaled / den;
    long long r = scaled % den;
    // C++ division truncates toward zero, so a negative remainder is moved into 0..den-1 and the
    // quotient lowered to give a floor: -1 tenth gives -16 / 9 as q = -2, r = 2.
    if (r < 0) {
        r += den;
        --q;
    }
    // Nearest, with halves to even: 1 tenth is 16 / 9 = 1 r 7, and 14 > 9 gives 2; 8 mils are 72 /
    // 16 = 4 r 8, an exact half with q even, so 4 stays.
    if (2 * r > den || (2 * r == den && (q % 2) != 0))
        ++q;
    return static_cast<long>(q);
}

std::string valueText(int id, long value, AngleUnit unit)
{
    // Angle rows carry their unit and tenths get one decimal, so parse reads this text back to the
    // same raw value.
    if (!isAngleRow(id))
        return std::to_string(value);
    return (unit == AngleUnit::Tenths ? formatTenths(value) : std::to_string(value)) + " " + unitName(unit);
}

// ---- writing a file -----------------------------------------------------------------

std::string format(const SettingsFile& file)
{
    std::string out = "# Tarsel compass settings\n";
    out += std::string("format: ") + kFormatLine + "\n";
    out += "compass: " + file.identity.name + "\n";
    out += "version: " + file.identity.version + "\n";
    out += "firmware: " + std::to_string(file.identity.firmwareRev) + "\n";
    out += "serial: " + file.identity.serial + "\n";
    out += "date: " + file.identity.date + "\n";
    // The angles heading is written before any row; parse applies it only to the rows that follow
    // it, though format gives every angle row its own unit anyway.
    out += std::string("angles: ") + unitName(file.angles) + "\n\n";
    for (const Row& row : file.rows) {
        const KvxIdInfo* info = kvxIdInfo(row.id);
        // IDs the table does not know are left out rather than written without a name.
        if (!info)
            continue;
        if (!row.value) {
            // An unread row becomes a comment, so parse skips it and the row stays absent from the
            // file it reads back.
            out += std::string("# ") + info->name + ": not read (" + row.why + ")\n";
            continue;
        }
        std::string line = std::string(info->name) + " = " + valueText(row.id, *row.value, file.angles);
        // Pads to 36 columns, or one space past a longer row, so help texts line up; parse drops
        // everything from '#', so the help never reaches the value.
        line.resize(std::max<std::size_t>(line.size() + 1, 36), ' ');
        out += line + "# " + info->help + "\n";
    }
    return out;
}

// ---- reading a file -----------------------------------------------------------------

std::string saveText(const std::filesystem::path& path, const std::string& text)
{
    namespace fs = std::filesystem;
    fs::path temporary = path;
    // The temporary file sits beside the target, so the final step is a rename within one
    // directory.
    temporary += ".saving";
    {
        // The stream lives in its own block so it is closed, and its data handed to the system,
        // before the rename.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return std::strerror(errno);
        out << text;
        out.flush();
        // Flushing and then checking the stream catches a write that failed, such as on a full
        // disk; the temporary file is removed so no ".saving" file is left.
        if (!out) {
            const std::string why = std::strerror(errno);
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return why;
        }
    }
    std::error_code ec;
    // Rename replaces an existing file; if it fails (the target is a directory, for example), the
    // temporary file is removed and whatever was at `path` stays untouched.
    fs::rename(temporary, path, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return ec.message();
    }
    // An empty string means success.
    return {};
}

Parsed parse(std::string_view text)
{
    Parsed p;
    bool formatSeen = false;
    bool anglesSeen = false;
    std::map<int, int> seenAt;  // id → line
    int lineNumber = 0;
    std::vector<std::pair<int, std::string>> rowLines;
    // Reads line by line; a last line without a newline is still read, and lineNumber counts blank
    // and comment lines too, so problems name the real line.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNumber;
        // '#' cuts the line anywhere, including inside a heading value.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        line = trim(line);
        if (line.empty())
            continue;
        const std::size_t equals = line.find('=');
        const std::size_t colon = line.find(':');
        // A line with ':' and no '=' is a heading; a line with both is taken as a row. Heading
        // keys that are not known are skipped without a problem.
        if (equals == std::string_view::npos && colon != std::string_view::npos) {
            const std::string_view key = trim(line.substr(0, colon));
            const std::string value(trim(line.substr(colon + 1)));
            if (key == "format") {
                // A wrong format line refuses the whole file at once, and ok() is false.
                if (value != kFormatLine) {
                    p.error = "format \"" + value + "\" is not " + kFormatLine;
                    return p;
                }
                formatSeen = true;
            } else if (key == "compass") {
                p.file.identity.name = value;
            } else if (key == "version") {
                p.file.identity.version = value;
            } else if (key == "firmware") {
                // strtol gives 0 for a value that does not start with digits.
                p.file.identity.firmwareRev = std::strtol(value.c_str(), nullptr, 10);
            } else if (key == "serial") {
                p.file.identity.serial = value;
            } else if (key == "date") {
                p.file.identity.date = value;
            } else if (key == "angles") {
                const auto unit = unitFromName(value);
                // An unknown unit in the heading refuses the whole file, unlike an unknown unit on
                // a single row.
                if (!unit) {
                    p.error = "angles \"" + value + "\" is neither deg nor mil";
                    return p;
                }
                p.file.angles = *unit;
                anglesSeen = true;
            }
            continue;
        }
        if (equals == std::string_view::npos) {
            p.problems.push_back({lineNumber, std::string(line), "neither a setting (NAME = VALUE) nor a heading"});
            continue;
        }
        const std::string name(trim(line.substr(0, equals)));
        std::string_view value = trim(line.substr(equals + 1));
        const KvxIdInfo* info = kvxIdByName(name);
        if (!info) {
            p.problems.push_back({lineNumber, name, "no compass setting has this name"});
            continue;
        }
        // The first occurrence wins. seenAt is set before the value is checked, so a repeat of a
        // row whose value was refused is still reported as a repeat.
        if (const auto it = seenAt.find(info->id); it != seenAt.end()) {
            p.problems.push_back({lineNumber, name, "stands twice (first on line " + std::to_string(it->second) + ")"});
            continue;
        }
        seenAt[info->id] = lineNumber;
        std::optional<AngleUnit> unit;
        if (tarsel::isAngleRow(*info)) {
            // The unit is the last word after whitespace: "12 rad" is refused for "rad", while
            // "90.0" with no space takes the file's unit.
            const std::size_t space = value.find_last_of(" \t");
            if (space != std::string_view::npos) {
                unit = unitFromName(trim(value.substr(space + 1)));
                if (!unit) {
                    p.problems.push_back({lineNumber, name, "the unit \"" + std::string(trim(value.substr(space + 1))) +
                                                                "\" is neither deg nor mil"});
                    continue;
                }
                value = trim(value.substr(0, space));
            }
        }
        rowLines.emplace_back(lineNumber, name);
        // A row without its own unit takes the file's angles as read so far, so a heading below
        // the rows would not reach them. Only tenths allow a decimal.
        const AngleUnit rowUnit = unit.value_or(p.file.angles);
        const auto number = parseNumber(value, tarsel::isAngleRow(*info) && rowUnit == AngleUnit::Tenths);
        if (!number) {
            p.problems.push_back({lineNumber, name, "\"" + std::string(value) + "\" is not a number this setting takes"});
            continue;
        }
        const auto [low, high] = rowRange(*info);
        // The range applies to the raw value in the row's own unit: "4000.0 deg" is 40000 tenths,
        // which is above 32767.
        if (*number < low || *number > high) {
            p.problems.push_back({lineNumber, name,
                                  valueText(info->id, *number, rowUnit) + " is outside " + std::to_string(low) + ".." +
                                      std::to_string(high)});
            continue;
        }
        p.file.rows.push_back({info->id, *number, {}});
        // Every accepted angle row gets an entry, whether or not it had a written unit, so
        // planRestore knows the unit of each value.
        if (tarsel::isAngleRow(*info))
            p.rowUnits[info->id] = rowUnit;
    }
    // The format check waits until the end so the line may stand anywhere; without it, rows
    // already parsed do not save the file.
    if (!formatSeen) {
        p.error = "not a Tarsel settings file (no \"format: " + std::string(kFormatLine) + "\" line)";
        return p;
    }
    (void)anglesSeen;
    // Sorting by ID makes planRestore's writes follow ID order whatever order the file used.
    std::sort(p.file.rows.begin(), p.file.rows.end(), [](const Row& a, const Row& b) { return a.id < b.id; });
    return p;
}

// ---- reading a compass ----------------------------------------------------------------

SettingsFile readAll(const Identity& identity, AngleUnit angles, const std::function<ReadResult(int id)>& read)
{
    SettingsFile file{identity, angles, {}};
    bool silent = false;
    // Walks the whole ID table in its order; each row's ID comes from the table entry.
    for (const KvxIdInfo& info : kKvxIds) {
        Row row{info.id, std::nullopt, {}};
        if (silent) {
            row.why = "the compass stopped answering";
        } else {
            const ReadResult r = read(info.id);
            row.value = r.value;
            row.why = r.why;
            // A time-out stops all later reads; the row that timed out keeps the reader's own
            // reason, such as "Timeout".
            silent = r.timedOut;
        }
        file.rows.push_back(std::move(row));
    }
    return file;
}

// ---- writing back ------------------------------------------------------------------

RowKind rowKind(int id)
{
    // Record-only IDs are matched first, then the named unit-specific ones, then an ID span; an ID
    // in a case list keeps that case's kind even inside the span.
    switch (id) {
    case ID_fDecimalHex:
    case ID_cConfigFlags:
    case ID_cXDRcontentFlags:
    case ID_cBaudIndex:
    case ID_fResetTiltFilter:
    case ID_fResetMagFilter:
    case ID_fCalibrateMode:
    case ID_fForceReset:
    case ID_wUnitSerialNum:
    case ID_fReloadAnalog: return RowKind::RecordOnly;
    case ID_fUseROMdefaults:
    case ID_iMagXoffset:
    case ID_iMagYoffset:
    case ID_iMagZoffset:
    case ID_iMagVreference:
    case ID_iUserZoffset:
    case ID_cTiltTableEntries:
    case ID_cMagDrivePot:
    case ID_cMagTempMaxTC:
    case ID_cDacH: return RowKind::UnitSpecific;
    default: break;
    }
    // The factory's tilt and alignment set-up of this one sensor.
    if (id >= ID_wTiltAoffset && id <= ID_iMagZgain)
        return RowKind::UnitSpecific;
    // Any ID not named above and outside the span is an ordinary setting.
    return RowKind::Setting;
}

std::string recordOnlyReason(int id)
{
    switch (id) {
    case ID_fDecimalHex: return "kept for the record: in hexadecimal the programs could not read the compass";
    case ID_cConfigFlags:
    case ID_cXDRcontentFlags: return "kept for the record: its bits are settings of their own";
    case ID_cBaudIndex: return "kept for the record: the baud rate is changed in the tune window, which follows the compass";
    case ID_wUnitSerialNum: return "kept for the record: the compass's serial number";
    // The reset, calibrate and reload actions, and any other ID, fall to this text.
    default: return "kept for the record: an action, not a setting";
    }
}

Plan planRestore(const Parsed& parsed, const Target& target, const std::map<int, long>& current)
{
    Plan plan;
    for (const FileProblem& problem : parsed.problems) {
        PlanRow r;
        r.name = problem.name;
        r.reason = "line " + std::to_string(problem.line) + ": " + problem.reason;
        plan.refused.push_back(std::move(r));
    }
    const SettingsFile& file = parsed.file;
    const bool sameFirmware = file.identity.firmwareRev == target.identity.firmwareRev;
    // A file with no serial never counts as the same compass, even for a compass whose serial is
    // also empty.
    const bool sameUnit = !file.identity.serial.empty() && file.identity.serial == target.identity.serial;

    // The angle rows are written in the units the compass has after this
    // restore (ID_fAnglesInDegrees comes before them).
    AngleUnit unitAfter = target.angles;
    // unitAfter changes only when the file's ID_fAnglesInDegrees row would pass the same firmware,
    // radix and access checks as the main loop. A value of 1 means tenths and any other value
    // means mils, so a file row of 0 makes every angle row go out in mils.
    for (const Row& row : file.rows)
        if (row.id == ID_fAnglesInDegrees && row.value && target.decimalRadix && sameFirmware &&
            (!target.mayWrite || target.mayWrite(row.id)))
            unitAfter = *row.value == 1 ? AngleUnit::Tenths : AngleUnit::Mils;

    for (const Row& row : file.rows) {
        const KvxIdInfo* info = kvxIdInfo(row.id);
        if (!info || !row.value)
            continue;
        PlanRow r;
        r.id = row.id;
        r.name = info->name;
        const bool angle = tarsel::isAngleRow(*info);
        // The unit the row was written in, or the file's heading when parse recorded none.
        const AngleUnit fileUnit = angle ? parsed.rowUnits.count(row.id) ? parsed.rowUnits.at(row.id) : file.angles
                                         : file.angles;
        // Both the wanted and the present value are brought to unitAfter so they compare in one
        // unit: 90.0 deg is 900 tenths, which is 1600 mils, and a compass holding 900 tenths also
        // gives 1600, so the row counts as unchanged.
        r.wanted = angle ? convertAngle(*row.value, fileUnit, unitAfter) : *row.value;
        r.wantedText = valueText(row.id, r.wanted, unitAfter);
        const auto now = current.find(row.id);
        if (now != current.end()) {
            r.current = angle ? convertAngle(now->second, target.angles, unitAfter) : now->second;
            r.currentText = valueText(row.id, *r.current, unitAfter);
        }

        const RowKind kind = rowKind(row.id);
        // The first matching reason wins; a firmware mismatch outranks all the others, so every
        // row then carries it.
        if (!sameFirmware)
            r.reason = "written by firmware " + std::to_string(file.identity.firmwareRev) + "; this compass has " +
                       std::to_string(target.identity.firmwareRev);
        else if (!target.decimalRadix)
            r.reason = "the compass writes its numbers in hexadecimal";
        else if (kind == RowKind::RecordOnly)
            r.reason = recordOnlyReason(row.id);
        else if (kind == RowKind::UnitSpecific && !sameUnit)
            r.reason = "belongs to compass " + file.identity.serial + " (this one is " + target.identity.serial + ")";
        else if (!r.current)
            r.reason = "the compass's present value could not be read";

        // Only rows without a reason are compared, and those always have a present value, because
        // a missing one sets a reason. A row already equal counts as unchanged even if the access
        // rule would forbid it.
        if (r.reason.empty() && *r.current == r.wanted) {
            ++plan.unchanged;
            continue;
        }
        // The access rule comes last, so only rows that would really change are refused for it.
        if (r.reason.empty() && target.mayWrite && !target.mayWrite(row.id))
            r.reason = "not written at this access level";
        // With the same firmware, record-only rows are only counted, whatever reason they carry
        // (including hexadecimal); with other firmware they are refused like every other row.
        if (r.reason.empty())
            plan.writes.push_back(std::move(r));
        else if (kind != RowKind::RecordOnly || !sameFirmware)
            plan.refused.push_back(std::move(r));
        else
            ++plan.keptForRecord;
    }
    return plan;
}

}  // namespace tarsel::settings
