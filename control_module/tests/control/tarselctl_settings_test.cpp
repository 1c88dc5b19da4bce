// tarselctl dump and restore, run as a program against the compass
// simulator: a dump restores the compass to identical values, a dry run
// writes nothing, and a file with bad rows is refused row by row.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "control_fixture.h"
#include "run_process.h"

using ::testing::HasSubstr;

namespace tarsel::test {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh simulator on port 6 and a private home, and registers the control before
// any step, since commands on the port load it through that registration.
class TarselctlSettingsTest : public ::testing::Test {
protected:
    static constexpr int kPort = 6;

    void SetUp() override
    {
        // Every rate index from HDG to ASCII is set to 0 before start, so the simulator begins
        // with those sentences off.
        for (int id = ID_cHDGrateIndex; id <= ID_cASCIIrateIndex; ++id)
            sim.setParameter(id, 0);
        ASSERT_TRUE(sim.start(kPort));
        const ProcessResult r = runProcess({TARSELCTL, "register"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }
    // args is taken by value so the program path and port can be put in front without touching the
    // caller's vector.
    static ProcessResult onPort(std::vector<std::string> args)
    {
        args.insert(args.begin(), {TARSELCTL, "--port", std::to_string(kPort)});
        return runProcess(args);
    }
    // Reads every id from 0 to kKvxIdCount-1 straight from the simulator, so comparing two
    // snapshots covers each setting the simulator holds.
    std::vector<int> snapshot() const
    {
        std::vector<int> v;
        for (int id = 0; id < kKvxIdCount; ++id)
            v.push_back(sim.parameter(id));
        return v;
    }
    std::string file(const std::string& name) const { return (home.root() / name).string(); }

    testkit::ScopedTestHome home;
    tarsel_sim::CompassSimulator sim;
};

TEST_F(TarselctlSettingsTest, DumpThenRestoreGivesIdenticalValues)
{
    // Non-default values give the restore something to put back; the raw -123 is printed in the
    // dump as -12.3 deg.
    sim.setParameter(ID_iVariation, -123);
    sim.setParameter(ID_cTiltTC, 9);
    sim.setParameter(ID_iMagYoffset, 77);
    const std::vector<int> before = snapshot();
    const ProcessResult dump = onPort({"dump", file("a.tarsel")});
    ASSERT_EQ(dump.exitCode, 0) << dump.err;
    // With a file argument dump prints nothing; without one the settings, headed by format,
    // compass and version lines, go to standard output.
    EXPECT_EQ(dump.out, "");
    const ProcessResult toStdout = onPort({"dump"});
    ASSERT_EQ(toStdout.exitCode, 0);
    EXPECT_THAT(toStdout.out, HasSubstr("format: tarsel-settings 1\ncompass: Tarsel\nversion: Rev 2.05 SC11/20/01\n"));
    EXPECT_THAT(toStdout.out, HasSubstr("\nID_iVariation = -12.3 deg"));

    // Values changed after the dump, including ID_fXDRhasMagT, which the dump holds at its earlier
    // value; the snapshot comparison below shows it restored too.
    sim.setParameter(ID_iVariation, 0);
    sim.setParameter(ID_cTiltTC, 200);
    sim.setParameter(ID_iMagYoffset, -1);
    sim.setParameter(ID_fXDRhasMagT, 1);

    const ProcessResult dry = onPort({"restore", file("a.tarsel"), "--dry-run"});
    ASSERT_EQ(dry.exitCode, 0) << dry.err;
    // The dry-run table shows current and wanted values as the dump writes them: ID_cTiltTC as a
    // plain number, ID_iVariation in degrees.
    EXPECT_THAT(dry.out, HasSubstr("action\tid\tname\tcurrent\twanted\treason\n"));
    EXPECT_THAT(dry.out, HasSubstr("write\t14\tID_cTiltTC\t200\t9\t\n"));
    EXPECT_THAT(dry.out, HasSubstr("write\t42\tID_iVariation\t0.0 deg\t-12.3 deg\t\n"));
    EXPECT_EQ(sim.parameter(ID_cTiltTC), 200) << "a dry run writes nothing";

    const ProcessResult restore = onPort({"restore", file("a.tarsel")});
    ASSERT_EQ(restore.exitCode, 0) << restore.err;
    EXPECT_THAT(restore.out, HasSubstr("written\t14\tID_cTiltTC\t200\t9\t\n"));
    EXPECT_EQ(snapshot(), before);
    // A second restore finds every value already equal and prints no row, not even the header.
    EXPECT_EQ(onPort({"restore", file("a.tarsel")}).out, "") << "nothing left to write";
}

TEST_F(TarselctlSettingsTest, BadRowsAndAnotherCompassAreRefusedRowByRow)
{
    ASSERT_EQ(onPort({"dump", file("b.tarsel")}).exitCode, 0);
    std::string text;
    {
        std::ifstream in(file("b.tarsel"));
        std::ostringstream ss;
        ss << in.rdbuf();
        text = ss.str();
    }
    // The dump holds ID_cTiltTC as 0 from the fresh simulator; replacing those 14 characters gives
    // 300, outside the 0..255 range.
    const std::size_t tc = text.find("ID_cTiltTC = 0");
    ASSERT_NE(tc, std::string::npos);
    text.replace(tc, 14, "ID_cTiltTC = 300");
    text += "ID_made_up = 4\n";
    std::ofstream(file("b.tarsel"), std::ios::trunc) << text;

    // The file was dumped from serial 1001, so ID_iMagXoffset is refused for belonging to that
    // compass while ID_cMagTC is still written.
    sim.setParameter(ID_wUnitSerialNum, 2002);  // another compass
    sim.setParameter(ID_iMagXoffset, 5);
    sim.setParameter(ID_cMagTC, 3);
    const ProcessResult r = onPort({"restore", file("b.tarsel")});
    // Bad and refused rows are listed in the table and leave the exit status at 0.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("refused\t\tID_made_up\t\t\tline "));
    EXPECT_THAT(r.out, HasSubstr("no compass setting has this name\n"));
    EXPECT_THAT(r.out, HasSubstr("300 is outside 0..255\n"));
    EXPECT_THAT(r.out, HasSubstr("refused\t50\tID_iMagXoffset\t5\t0\tbelongs to compass 1001 (this one is 2002)\n"));
    EXPECT_THAT(r.out, HasSubstr("written\t15\tID_cMagTC\t3\t0\t\n"));
    EXPECT_EQ(sim.parameter(ID_iMagXoffset), 5);
    EXPECT_EQ(sim.parameter(ID_cMagTC), 0);
    EXPECT_EQ(sim.parameter(ID_wUnitSerialNum), 2002) << "the serial number is never written";

    // A missing file argument is a usage error with status 2; a file that cannot be written gives
    // status 1.
    const ProcessResult noFile = onPort({"restore"});
    EXPECT_EQ(noFile.exitCode, 2);
    EXPECT_THAT(noFile.err, HasSubstr("usage: tarselctl restore FILE [--dry-run]"));
    const ProcessResult nowhere = onPort({"dump", file("missing/d.tarsel")});
    EXPECT_EQ(nowhere.exitCode, 1);
    EXPECT_THAT(nowhere.err, HasSubstr("cannot write"));

    // A file without the format header is refused as a whole with status 2.
    std::ofstream(file("c.tarsel"), std::ios::trunc) << "ID_cMagTC = 1\n";
    const ProcessResult notOne = onPort({"restore", file("c.tarsel")});
    EXPECT_EQ(notOne.exitCode, 2);
    EXPECT_THAT(notOne.err, HasSubstr("not a Tarsel settings file"));

    // With factory rows protected and the serial back to 1001, ID_iMagXYgain differs and its write
    // fails: the row is listed as failed, the call is named on standard error and the run exits
    // with TUNE_WR_PROT.
    sim.protectFactoryRows(true);
    sim.setParameter(ID_wUnitSerialNum, 1001);
    sim.setParameter(ID_iMagXYgain, 1);
    const ProcessResult protectedRow = onPort({"restore", file("b.tarsel")});
    EXPECT_EQ(protectedRow.exitCode, TUNE_WR_PROT);
    EXPECT_THAT(protectedRow.out, HasSubstr("failed\t60\tID_iMagXYgain\t1\t0\tTUNE_WR_PROT\n"));
    EXPECT_THAT(protectedRow.err, HasSubstr("TUNE_WR_PROT: PutCompassParameter ID_iMagXYgain"));
}

}  // namespace
}  // namespace tarsel::test
