#pragma once
// Compass settings files: every parameter of a Tarsel compass, by name, with
// the compass's identity and the date, in a small text file that a person
// can read and diff — and the plan for writing such a file back, to the same
// compass or to another.
//
//   # Tarsel compass settings
//   format: tarsel-settings 1
//   compass: Tarsel
//   version: Rev 2.05 SC11/20/01
//   firmware: 205
//   serial: 1001
//   date: 2026-12-13 15:52:09
//   angles: deg
//
//   ID_fRunStop = 1                  # 1 = RUN mode, 0 = SAMPLE mode
//   ID_iDeviation = -12.3 deg        # Signed deviation (+ = W) …
//   # ID_iPitchInput: not read (Timeout)
//
// Values are the compass's raw values as the control reports them; angle
// rows carry their unit: "deg" (tenths of a degree, written with one
// decimal) or "mil". "#" starts a comment. A row that could not be read is
// written as a comment saying why.
//
// Writing back (planRestore): a row is written only when its value differs
// from what the compass holds now. Rows are refused, each with its reason,
// when the file's firmware differs from the compass's, when the name is
// unknown or the value bad, when the caller's access rule forbids the row,
// and for the rows that belong to one compass (its factory set-up and its
// magnetic calibration) when the file comes from another serial number.
// Some rows are kept for the record and never written (RowKind).
//
// Free of Qt and of the control: both Vantor32 and tarselctl use it, each
// with its own way of reading and writing one parameter.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarsel::settings {

inline constexpr const char* kFormatLine = "tarsel-settings 1";

enum class AngleUnit { Tenths, Mils };  // "deg", "mil"

struct Identity {
    std::string name;     // "Tarsel"
    std::string version;  // "Rev 2.05 SC11/20/01"
    long firmwareRev = 0;  // 205
    std::string serial;   // "1001"
    std::string date;     // "2026-12-13 15:52:09"
};

struct Row {
    int id = 0;
    std::optional<long> value;  // nothing: not read
    std::string why;            // why it was not read
};

struct SettingsFile {
    Identity identity;
    AngleUnit angles = AngleUnit::Tenths;
    std::vector<Row> rows;  // in ID order
};

// The text of a settings file.
std::string format(const SettingsFile& file);

// Writes a settings file's text to `path` through a file beside it that
// then takes its place, so a write that fails (a full disk, a read-only
// directory) leaves the file that was there. Empty on success, else why.
std::string saveText(const std::filesystem::path& path, const std::string& text);

// A row of a file that cannot be used, and why.
struct FileProblem {
    int line = 0;
    std::string name;
    std::string reason;
};

struct Parsed {
    SettingsFile file;
    std::map<int, AngleUnit> rowUnits;  // the unit each angle row was written in
    std::vector<FileProblem> problems;
    std::string error;  // the whole file refused (not a settings file)
    bool ok() const { return error.empty(); }
};

Parsed parse(std::string_view text);

// ---- reading a compass ------------------------------------------------------------

struct ReadResult {
    std::optional<long> value;
    std::string why;         // the reason when there is no value
    bool timedOut = false;   // the compass did not answer: the rest is not asked
};

// Reads every parameter (0–80) in ID order. After a time-out the remaining
// rows are marked "not read" without being asked.
SettingsFile readAll(const Identity& identity, AngleUnit angles, const std::function<ReadResult(int id)>& read);

// ---- writing back ---------------------------------------------------------------

enum class RowKind {
    Setting,       // written when it differs
    UnitSpecific,  // the compass's own factory set-up and calibration: only onto the same serial number
    RecordOnly,    // kept in the file, never written (actions, aliases, identity, the line's rate)
};
RowKind rowKind(int id);
// Why a record-only row is not written.
std::string recordOnlyReason(int id);

struct Target {
    Identity identity;
    AngleUnit angles = AngleUnit::Tenths;  // the compass's units now
    bool decimalRadix = true;
    // The caller's access rule; null: every row may be written.
    std::function<bool(int id)> mayWrite;
};

struct PlanRow {
    int id = -1;           // -1 for a row whose name is unknown
    std::string name;
    std::optional<long> current;  // the compass's value now (in its units now)
    long wanted = 0;       // the value to write (in the units it will have then)
    std::string currentText, wantedText;  // as a person reads them
    std::string reason;    // refused rows
};

struct Plan {
    std::vector<PlanRow> writes;   // in the order to write them
    std::vector<PlanRow> refused;  // each with its reason
    int unchanged = 0;             // rows the compass holds already
    int keptForRecord = 0;         // record-only rows, not written
};

// `current` holds the compass's present value of every row the file has
// (absent: it could not be read, and the row is refused).
Plan planRestore(const Parsed& parsed, const Target& target, const std::map<int, long>& current);

// The text of a value as the file shows it ("-12.3 deg", "1").
std::string valueText(int id, long value, AngleUnit unit);
// Angle raw values between tenths of a degree and mils, halves to even.
long convertAngle(long value, AngleUnit from, AngleUnit to);
bool isAngleRow(int id);

}  // namespace tarsel::settings
