// Settings files: the text written and read back, the rows a file cannot
// use, reading a compass with failures, and the plan for writing a file
// back to the same compass or another.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "tarsel/kvx_ids.h"
#include "tarsel/settings_file.h"

namespace tarsel::settings {
namespace {

// Serial 1001 and firmware 205 by default; tests change one of them to provoke refusals.
Identity identity(const std::string& serial = "1001", long firmware = 205)
{
    return {"Tarsel", "Rev 2.05 SC11/20/01", firmware, serial, "2026-12-13 15:52:09"};
}

// A compass's values: each row its ID (angles a little off, words large).
SettingsFile sample()
{
    // Built through readAll so the file has the shape a real reading gives; ID_iPitchInput fails
    // without a time-out, so every other row is still read.
    return readAll(identity(), AngleUnit::Tenths, [](int id) {
        ReadResult r;
        if (id == ID_iPitchInput) {
            r.why = "Bad Address";
            return r;
        }
        // Indexing the table by ID relies on each entry's position being its ID, as the round-trip
        // check below does too.
        const KvxIdInfo& info = kKvxIds[static_cast<std::size_t>(id)];
        if (id == ID_fAnglesInDegrees || id == ID_fDecimalHex)
            r.value = 1;  // decimal, tenths of a degree: as the file says
        else
            r.value = isFlagRow(info) ? id % 2 : info.type == 'W' ? 60000 + id : id == ID_iVariation ? -123 : id;
        return r;
    });
}

TEST(SettingsFile, WrittenAndReadBackUnchanged)
{
    const SettingsFile file = sample();
    const std::string text = format(file);
    EXPECT_NE(text.find("format: tarsel-settings 1\n"), std::string::npos);
    EXPECT_NE(text.find("serial: 1001\n"), std::string::npos);
    EXPECT_NE(text.find("ID_iVariation = -12.3 deg"), std::string::npos) << text;
    EXPECT_NE(text.find("# ID_iPitchInput: not read (Bad Address)\n"), std::string::npos);
    EXPECT_NE(text.find("ID_fRunStop = 0"), std::string::npos);

    const Parsed parsed = parse(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error;
    EXPECT_TRUE(parsed.problems.empty());
    EXPECT_EQ(parsed.file.identity.serial, "1001");
    EXPECT_EQ(parsed.file.identity.firmwareRev, 205);
    EXPECT_EQ(parsed.file.identity.version, "Rev 2.05 SC11/20/01");
    // 81 rows were read; the unread ID_iPitchInput is written as a comment, which parse skips.
    ASSERT_EQ(parsed.file.rows.size(), 80u) << "every row but the one not read";
    for (const Row& row : parsed.file.rows) {
        // Indexing by ID works because parse sorts rows by ID and the sample holds every ID from
        // 0.
        const Row& original = file.rows[static_cast<std::size_t>(row.id)];
        EXPECT_EQ(row.value, original.value) << kKvxIds[static_cast<std::size_t>(row.id)].name;
    }
}

TEST(SettingsFile, BadRowsAreRefusedOneByOne)
{
    const std::string head = "format: tarsel-settings 1\nfirmware: 205\nserial: 1001\nangles: deg\n";
    struct Case {
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"ID_nothing = 3", "no compass setting has this name"},
        {"ID_cTiltTC = abc", "\"abc\" is not a number this setting takes"},
        {"ID_cTiltTC = 2.5", "\"2.5\" is not a number this setting takes"},
        {"ID_cTiltTC = 300", "300 is outside 0..255"},
        {"ID_fRunStop = 2", "2 is outside 0..1"},
        {"ID_wSLDiffGain = -1", "-1 is outside 0..65535"},
        {"ID_iVariation = 12 rad", "the unit \"rad\" is neither deg nor mil"},
        {"ID_iVariation = 4000.0 deg", "4000.0 deg is outside -32768..32767"},
        {"just words", "neither a setting (NAME = VALUE) nor a heading"},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(head + "ID_cMagTC = 4\n" + c.line + "\n");
        ASSERT_TRUE(p.ok()) << c.line;
        ASSERT_EQ(p.problems.size(), 1u) << c.line;
        EXPECT_EQ(p.problems[0].line, 6);
        EXPECT_EQ(p.problems[0].reason, c.reason) << c.line;
        ASSERT_EQ(p.file.rows.size(), 1u) << "the good row is kept";
    }
    // The first value, 4, is kept, and the repeat names the line of the first.
    const Parsed twice = parse(head + "ID_cMagTC = 4\nID_cMagTC = 5\n");
    ASSERT_EQ(twice.problems.size(), 1u);
    EXPECT_EQ(twice.problems[0].reason, "stands twice (first on line 5)");
    EXPECT_EQ(twice.file.rows[0].value, 4);

    EXPECT_FALSE(parse("ID_cMagTC = 4\n").ok()) << "no format line: not a settings file";
    EXPECT_EQ(parse("format: tarsel-settings 2\n").error, "format \"tarsel-settings 2\" is not tarsel-settings 1");
    // "1.25" has no unit, so it takes the file's deg: 12.5 tenths round to the even 12.
    const Parsed mils = parse(head + "ID_iDeviation = 55 mil\nID_iVariation = 1.25\n");
    ASSERT_TRUE(mils.problems.empty());
    EXPECT_EQ(mils.rowUnits.at(ID_iDeviation), AngleUnit::Mils);
    EXPECT_EQ(mils.file.rows[1].value, 12) << "12.5 tenths, halves to even";
}

TEST(SettingsFile, ReadingStopsAtATimeOut)
{
    int asked = 0;
    // The reader times out on ID 5, so IDs 0 to 5 are asked (6 calls) and all 81 rows still
    // appear.
    const SettingsFile file = readAll(identity(), AngleUnit::Tenths, [&](int id) {
        ++asked;
        ReadResult r;
        if (id == 5) {
            r.why = "Timeout";
            r.timedOut = true;
        } else {
            r.value = 0;
        }
        return r;
    });
    EXPECT_EQ(asked, 6);
    EXPECT_EQ(file.rows[5].why, "Timeout");
    EXPECT_EQ(file.rows[6].why, "the compass stopped answering");
    EXPECT_EQ(file.rows.size(), 81u);
}

TEST(SettingsFile, AnglesConvertBetweenTenthsAndMils)
{
    // 900 × 16 / 9 = 1600 exactly, and -1600 × 9 / 16 = -900 exactly.
    EXPECT_EQ(convertAngle(900, AngleUnit::Tenths, AngleUnit::Mils), 1600);
    EXPECT_EQ(convertAngle(-1600, AngleUnit::Mils, AngleUnit::Tenths), -900);
    EXPECT_EQ(convertAngle(1, AngleUnit::Tenths, AngleUnit::Mils), 2);  // 1.78
    EXPECT_EQ(convertAngle(8, AngleUnit::Mils, AngleUnit::Tenths), 4);  // 4.5: even
    EXPECT_EQ(convertAngle(24, AngleUnit::Mils, AngleUnit::Tenths), 14);  // 13.5: even
    // The sign survives for -5 tenths, where the whole part is 0.
    EXPECT_EQ(valueText(ID_iDeviation, -5, AngleUnit::Tenths), "-0.5 deg");
    EXPECT_EQ(valueText(ID_iDeviation, -9, AngleUnit::Mils), "-9 mil");
}

// What the compass holds: the file's values with some changed.
std::map<int, long> holding(const SettingsFile& file)
{
    // Every value that was read, so the compass starts out holding exactly the file's values.
    std::map<int, long> now;
    for (const Row& r : file.rows)
        if (r.value)
            now[r.id] = *r.value;
    return now;
}

const PlanRow* find(const std::vector<PlanRow>& rows, int id)
{
    for (const PlanRow& r : rows)
        if (r.id == id)
            return &r;
    return nullptr;
}

TEST(SettingsFile, RestorePlanWritesOnlyWhatDiffers)
{
    const Parsed parsed = parse(format(sample()));
    std::map<int, long> now = holding(parsed.file);
    // Five rows differ: three become writes, while the baud index and serial number are
    // record-only and stay unwritten even though they differ.
    now[ID_cTiltTC] = 99;
    now[ID_iVariation] = 50;
    now[ID_iMagXoffset] = 7;
    now[ID_cBaudIndex] = 2;
    now[ID_wUnitSerialNum] = 1;
    const Plan same = planRestore(parsed, {identity(), AngleUnit::Tenths, true, {}}, now);
    ASSERT_EQ(same.writes.size(), 3u);
    EXPECT_EQ(same.writes[0].id, ID_cTiltTC);
    EXPECT_EQ(same.writes[0].wanted, ID_cTiltTC);
    EXPECT_EQ(same.writes[1].id, ID_iVariation);
    EXPECT_EQ(same.writes[1].currentText, "5.0 deg");
    EXPECT_EQ(same.writes[1].wantedText, "-12.3 deg");
    EXPECT_EQ(same.writes[2].id, ID_iMagXoffset) << "the same compass takes its own calibration back";
    EXPECT_TRUE(same.refused.empty());
    // 10 is the number of IDs that rowKind names as record-only.
    EXPECT_EQ(same.keptForRecord, 10) << "baud, serial number, aliases and actions are not written";
    // The 80 file rows minus three writes and ten record-only rows.
    EXPECT_EQ(same.unchanged, 80 - 3 - 10);

    // On another serial, ID_iMagXoffset and every other unit-specific row are refused, even the
    // unchanged ones, since the serial check comes before the comparison.
    const Plan other = planRestore(parsed, {identity("2002"), AngleUnit::Tenths, true, {}}, now);
    EXPECT_EQ(other.writes.size(), 2u);
    const PlanRow* offset = find(other.refused, ID_iMagXoffset);
    ASSERT_NE(offset, nullptr);
    EXPECT_EQ(offset->reason, "belongs to compass 1001 (this one is 2002)");

    const Plan level = planRestore(parsed, {identity(), AngleUnit::Tenths, true, [](int id) { return id != ID_cTiltTC; }}, now);
    ASSERT_NE(find(level.refused, ID_cTiltTC), nullptr);
    EXPECT_EQ(find(level.refused, ID_cTiltTC)->reason, "not written at this access level");
    EXPECT_EQ(level.writes.size(), 2u);

    // With other firmware, all 80 rows are refused, record-only ones included.
    const Plan firmware = planRestore(parsed, {identity("1001", 705), AngleUnit::Tenths, true, {}}, now);
    EXPECT_TRUE(firmware.writes.empty());
    EXPECT_EQ(firmware.refused.size(), 80u);
    EXPECT_EQ(firmware.refused[0].reason, "written by firmware 205; this compass has 705");
}

TEST(SettingsFile, AnglesFollowTheUnitsTheCompassWillHave)
{
    const std::string text =
        "format: tarsel-settings 1\nfirmware: 205\nserial: 1001\nangles: deg\n"
        "ID_fAnglesInDegrees = 0\nID_iDeviation = 90.0 deg\nID_iVariation = -45.0 deg\n";
    const Parsed parsed = parse(text);
    ASSERT_TRUE(parsed.problems.empty());
    // The compass is in tenths and the file turns mils on: deviation 900 tenths equals the file's
    // 1600 mils, variation becomes -450 tenths × 16/9 = -800 mils.
    const std::map<int, long> now{{ID_fAnglesInDegrees, 1}, {ID_iDeviation, 900}, {ID_iVariation, 0}};
    const Plan plan = planRestore(parsed, {identity(), AngleUnit::Tenths, true, {}}, now);
    ASSERT_EQ(plan.writes.size(), 2u);
    EXPECT_EQ(plan.writes[0].id, ID_fAnglesInDegrees);
    EXPECT_EQ(plan.writes[1].id, ID_iVariation) << "90.0° is 1600 mils already";
    EXPECT_EQ(plan.writes[1].wanted, -800);
    EXPECT_EQ(plan.writes[1].wantedText, "-800 mil");
    EXPECT_EQ(plan.unchanged, 1);
}

TEST(SettingsFile, UnreadableRowsAndUnknownNamesAreRefused)
{
    const Parsed parsed = parse("format: tarsel-settings 1\nfirmware: 205\nserial: 1001\nangles: deg\n"
                                "ID_cMagTC = 4\nID_bogus = 1\n");
    // An empty map of present values leaves every row without a present value.
    const Plan plan = planRestore(parsed, {identity(), AngleUnit::Tenths, true, {}}, {});
    ASSERT_EQ(plan.refused.size(), 2u);
    // Problems from parse come before the file's own rows.
    EXPECT_EQ(plan.refused[0].name, "ID_bogus");
    EXPECT_EQ(plan.refused[0].reason, "line 6: no compass setting has this name");
    EXPECT_EQ(plan.refused[1].reason, "the compass's present value could not be read");
    EXPECT_TRUE(plan.writes.empty());
}

std::string contents(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(SettingsFile, SavingReplacesTheFileOnlyWhenTheWriteSucceeds)
{
    namespace fs = std::filesystem;
    // The process ID keeps concurrent runs apart.
    const fs::path dir = fs::temp_directory_path() / ("settings-save-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    // "taken" is a directory, so renaming onto it fails.
    fs::create_directories(dir / "taken");
    const fs::path file = dir / "a.tarsel";

    EXPECT_EQ(saveText(file, "first\n"), "");
    EXPECT_EQ(saveText(file, "second\n"), "");
    EXPECT_EQ(contents(file), "second\n");

    // The directory is missing, so opening the temporary file fails.
    EXPECT_NE(saveText(dir / "missing" / "b.tarsel", "x"), "");
    EXPECT_NE(saveText(dir / "taken", "x"), "") << "a directory is not replaced";
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    // Only a.tarsel and the directory may remain; a ".saving" file would fail the check.
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().extension(), entry.path() == file ? ".tarsel" : "") << "nothing left behind";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tarsel::settings
