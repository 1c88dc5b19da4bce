// tarselctl end to end: the real program as a subprocess, loading the
// control by ProgID from a private registry, against the compass simulator
// on a virtual port. Each command once, its output format, its exit status.

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "control_fixture.h"
#include "run_process.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace tarsel::test {
namespace {

namespace fs = std::filesystem;

// Same setup as the settings suite but on port 5; the simulator starts with the rate indices from
// HDG to ASCII at 0, so no sentence is sent unasked.
class TarselctlTest : public ::testing::Test {
protected:
    static constexpr int kPort = 5;

    void SetUp() override
    {
        for (int id = ID_cHDGrateIndex; id <= ID_cASCIIrateIndex; ++id)
            sim.setParameter(id, 0);
        ASSERT_TRUE(sim.start(kPort));
        // register must succeed first, since later commands load the control by ProgID through the
        // registry it writes into the private home.
        const ProcessResult r = run({"register"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    // tarselctl with `args`, connected to the simulator unless the args say otherwise.
    static ProcessResult run(std::vector<std::string> args)
    {
        // run adds only the program path, so tests that give their own --port, --device or no port
        // at all go through it directly.
        args.insert(args.begin(), TARSELCTL);
        return runProcess(args);
    }
    static ProcessResult onPort(std::vector<std::string> args)
    {
        // The port option goes before the command, in the same place as --json and --units in
        // these tests.
        args.insert(args.begin(), {"--port", std::to_string(kPort)});
        return run(std::move(args));
    }

    testkit::ScopedTestHome home;
    tarsel_sim::CompassSimulator sim;
};

TEST_F(TarselctlTest, RegisterPrintsTheRegistrationAndUnregisterTakesItAway)
{
    // SetUp registered once already, so this checks that a repeated register still succeeds and
    // prints one header and one row.
    const ProcessResult again = run({"register"});
    ASSERT_EQ(again.exitCode, 0) << again.err;
    const auto lines = splitLines(again.out);
    ASSERT_EQ(lines.size(), 2u) << again.out;
    EXPECT_EQ(lines[0], "progid\tclsid\tlibrary\tversion");
    // The library column holds the canonical path, so it is compared against fs::canonical of
    // TARSEL_LIBRARY.
    EXPECT_THAT(splitTabs(lines[1]), ElementsAre("Tarsel.TarselCtrl.1", kControlClsid,
                                                 fs::canonical(TARSEL_LIBRARY).string(), "2.5"));

    const ProcessResult removed = run({"unregister"});
    EXPECT_EQ(removed.exitCode, 0) << removed.err;
    EXPECT_EQ(removed.out, "");
    // After unregister, loading by ProgID fails with exit status 3 and the ProgID named.
    const ProcessResult none = onPort({"version"});
    EXPECT_EQ(none.exitCode, 3);
    EXPECT_THAT(none.err, HasSubstr("Tarsel.TarselCtrl.1 is not registered"));

    // A library path that does not exist gives status 5, and the message names the path.
    const ProcessResult missing = run({"register", "/nonexistent/libTarsel.so"});
    EXPECT_EQ(missing.exitCode, 5);
    EXPECT_THAT(missing.err, HasSubstr("/nonexistent/libTarsel.so"));
}

TEST_F(TarselctlTest, VersionPrintsTheIdentityAsTextOrJson)
{
    // Text output is a tab-separated header and one row of four fields.
    const ProcessResult text = onPort({"version"});
    ASSERT_EQ(text.exitCode, 0) << text.err;
    const auto lines = splitLines(text.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "name\tversion\tfirmware_rev\tsignature");
    const auto row = splitTabs(lines[1]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_EQ(row[0], "Tarsel");
    EXPECT_EQ(row[1], "Rev 2.05 SC11/20/01");
    EXPECT_EQ(row[2], "205");
    EXPECT_THAT(row[3], StartsWith("#!Tarsel Rev 2.05 SC 11/20/01,"));

    // --json prints the same fields as one object on a single line, with firmware_rev unquoted as
    // a number.
    const ProcessResult json = onPort({"--json", "version"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_THAT(json.out, StartsWith(R"({"name":"Tarsel","version":"Rev 2.05 SC11/20/01","firmware_rev":205,)"
                                     R"("signature":"#!Tarsel Rev 2.05 SC 11/20/01,)"));
    EXPECT_EQ(splitLines(json.out).size(), 1u);
}

TEST_F(TarselctlTest, GetAndSetTakeNamesOrIdsInRawValuesOrDegrees)
{
    // set takes the raw stored value and prints nothing on success.
    ProcessResult r = onPort({"set", "ID_iVariation", "-123"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(sim.parameter(ID_iVariation), -123);

    // Ids work as well as names: 42 is ID_iVariation, and without --units the raw value is
    // printed.
    r = onPort({"get", "42"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "id\tname\tvalue\n42\tID_iVariation\t-123\n");
    // Names match in any case, and --units prints the raw -123 as -12.3.
    r = onPort({"--units", "--json", "get", "id_ivariation"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "{\"id\":42,\"name\":\"ID_iVariation\",\"value\":-12.3}\n");

    // With --units the input is in the same units: 4.5 is stored as 45.
    r = onPort({"--units", "set", "ID_iVariation", "4.5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(sim.parameter(ID_iVariation), 45);

    // An unknown name and a value of 70000 for a rate index are both usage errors with status 2.
    EXPECT_EQ(onPort({"get", "ID_nothing"}).exitCode, 2);
    EXPECT_EQ(onPort({"set", "ID_cHDGrateIndex", "70000"}).exitCode, 2);
}

TEST_F(TarselctlTest, RateReadsAndWritesSentencesPerMinute)
{
    // rate takes sentences per minute and stores the matching index: 600 per minute is index 13
    // for HDG, and reading it back prints 600.
    ProcessResult r = onPort({"rate", "HDG", "600"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(sim.parameter(ID_cHDGrateIndex), 13);
    r = onPort({"rate", "hdg"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "type\trate\nHDG\t600\n");

    // A rate of 7 is refused with TUNE_DATA_BAD as the exit status, and the stored index stays 13.
    r = onPort({"rate", "HDG", "7"});
    EXPECT_EQ(r.exitCode, TUNE_DATA_BAD);
    EXPECT_THAT(r.err, StartsWith("TUNE_DATA_BAD: "));
    EXPECT_EQ(sim.parameter(ID_cHDGrateIndex), 13);
}

TEST_F(TarselctlTest, QueryPrintsEachSentencesFields)
{
    // A fixed attitude of heading 123.4, pitch 5 and roll -3 lets the HPR row be checked against
    // known values.
    sim.setAttitude({123.4, 5, -3});
    const std::vector<std::pair<std::string, std::string>> headers = {
        {"HDG", "heading\tdeviation\tvariation\tno_heading"},
        {"HDT", "heading\tno_heading"},
        {"XDR", "pitch\troll\tmag_x\tmag_y\tmag_z\tmag_t\tpresent"},
        {"HPR", "heading\theading_status\tpitch\tpitch_status\troll\troll_status"},
        {"CCD", "tan_p\ttan_r\tmag_x\tmag_y\tmag_z\tmag_t\theading\tno_heading"},
        {"RCD", "tilt_ap\ttilt_am\ttilt_bp\ttilt_bm\tmag_a\tmag_b\tmag_c\tmag_asr\tmag_bsr\tmag_csr"},
    };
    // Each query prints its sentence's header and one row with as many fields, so a dropped or
    // extra field shows as a count mismatch.
    for (const auto& [type, header] : headers) {
        const ProcessResult r = onPort({"query", type});
        ASSERT_EQ(r.exitCode, 0) << type << ": " << r.err;
        const auto lines = splitLines(r.out);
        ASSERT_EQ(lines.size(), 2u) << r.out;
        EXPECT_EQ(lines[0], header);
        EXPECT_EQ(splitTabs(lines[1]).size(), splitTabs(header).size()) << type;
    }
    // Columns 0, 2 and 4 are heading, pitch and roll per the HPR header, each compared within 0.3;
    // column 1 is the heading status.
    const ProcessResult hpr = onPort({"--units", "query", "HPR"});
    ASSERT_EQ(hpr.exitCode, 0) << hpr.err;
    const auto row = splitTabs(splitLines(hpr.out).at(1));
    EXPECT_NEAR(std::stod(row[0]), 123.4, 0.3);
    EXPECT_EQ(row[1], "N");
    EXPECT_NEAR(std::stod(row[2]), 5.0, 0.3);
    EXPECT_NEAR(std::stod(row[4]), -3.0, 0.3);

    EXPECT_EQ(onPort({"query", "ASCII"}).exitCode, 2) << "no query for the heading-only output";
}

TEST_F(TarselctlTest, StreamPrintsOneLinePerEventUnderAHeaderPerKind)
{
    // HDG and HPR both at index 13 so the counts fill quickly; --types keeps only the named kind.
    sim.setParameter(ID_cHDGrateIndex, 13);  // 600 per minute
    sim.setParameter(ID_cHPRrateIndex, 13);
    ProcessResult r = onPort({"stream", "--count", "3", "--types", "HDG"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto lines = splitLines(r.out);
    // One header line for the kind plus three events; each row is the event name, ms and the four
    // HDG fields, six in all.
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "#event\tms\theading\tdeviation\tvariation\tno_heading");
    for (std::size_t i = 1; i < 4; ++i) {
        EXPECT_THAT(lines[i], StartsWith("HDG\t"));
        EXPECT_EQ(splitTabs(lines[i]).size(), 6u);
    }

    // In JSON there is no header: each event is one object on its own line, so two events give two
    // lines.
    r = onPort({"--json", "stream", "--count", "2", "--types", "HPR"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 2u) << r.out;
    for (const std::string& l : lines)
        EXPECT_THAT(l, StartsWith(R"({"event":"HPR","ms":)"));

    // Without a count the stream ends after its time.
    r = onPort({"stream", "--seconds", "0.5", "--types", "XDR"});
    // XDR is still off from SetUp, so the half-second stream sees no event and prints nothing at
    // all.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // GGA is not accepted by --types, a usage error with status 2.
    EXPECT_EQ(onPort({"stream", "--types", "GGA"}).exitCode, 2);
}

TEST_F(TarselctlTest, AveragePrintsTheStatisticsOfEachChannel)
{
    // average collects five CCD sentences and prints one row per channel, in the order listed
    // below.
    const ProcessResult r = onPort({"average", "CCD", "5"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto lines = splitLines(r.out);
    ASSERT_EQ(lines.size(), 8u) << r.out;
    EXPECT_EQ(lines[0], "channel\tavg\tmax\tmin\tsix_std_dev");
    const char* channels[] = {"tan_p", "tan_r", "mag_x", "mag_y", "mag_z", "mag_t", "heading"};
    for (std::size_t i = 0; i < 7; ++i) {
        const auto row = splitTabs(lines[i + 1]);
        ASSERT_EQ(row.size(), 5u);
        EXPECT_EQ(row[0], channels[i]);
        EXPECT_LE(std::stol(row[3]), std::stol(row[1])) << "min <= avg";
        EXPECT_LE(std::stol(row[1]), std::stol(row[2])) << "avg <= max";
    }
    EXPECT_EQ(sim.parameter(ID_cCCDrateIndex), 0) << "the sentence is off again";

    // Asking for one RCD sample fails with TUNE_DATA_BAD, and the message names AverageRCD.
    const ProcessResult tooFew = onPort({"average", "RCD", "1"});
    EXPECT_EQ(tooFew.exitCode, TUNE_DATA_BAD);
    EXPECT_THAT(tooFew.err, StartsWith("TUNE_DATA_BAD: AverageRCD"));
}

TEST_F(TarselctlTest, StatsAndLogReportTheSession)
{
    // With HDG on at index 13, half a second must count at least 2 frames, and bad_checksum stays
    // 0 with no fault set.
    sim.setParameter(ID_cHDGrateIndex, 13);
    const ProcessResult stats = onPort({"stats", "--seconds", "0.5"});
    ASSERT_EQ(stats.exitCode, 0) << stats.err;
    const auto lines = splitLines(stats.out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "frames\tunknown\tbad_checksum\torphan_chars");
    const auto row = splitTabs(lines[1]);
    ASSERT_EQ(row.size(), 4u);
    EXPECT_GE(std::stol(row[0]), 2) << "HDG at 10 a second";
    EXPECT_EQ(row[2], "0");

    // The first log line marks the session start and the next is a received HDG sentence; no
    // carriage return appears anywhere in the output.
    const ProcessResult log = onPort({"log", "--seconds", "0.3"});
    ASSERT_EQ(log.exitCode, 0) << log.err;
    const auto logLines = splitLines(log.out);
    ASSERT_GE(logLines.size(), 2u);
    EXPECT_THAT(logLines[0], HasSubstr(" *** Start of Session ***"));
    EXPECT_THAT(logLines[1], HasSubstr(" Recv:\t$HCHDG,"));
    EXPECT_EQ(log.out.find('\r'), std::string::npos);

    // A zero-second log still prints at least one line, as a JSON object with a line field.
    const ProcessResult json = onPort({"--json", "log", "--seconds", "0"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_THAT(json.out, StartsWith("{\"line\":\""));
}

TEST_F(TarselctlTest, FailuresExitWithTheResultAndNameItOnStandardError)
{
    // Port 25 is mapped in serial-ports.ini to a device that does not exist, so opening fails with
    // TUNE_NO_IO_OBJECT and the path is named.
    std::ofstream(home.configDir() / "serial-ports.ini") << "[Ports]\n25=/nonexistent/ttyTarsel\n";
    ProcessResult r = run({"--port", "25", "version"});
    EXPECT_EQ(r.exitCode, TUNE_NO_IO_OBJECT);
    EXPECT_THAT(r.err, StartsWith("TUNE_NO_IO_OBJECT: "));
    EXPECT_THAT(r.err, HasSubstr("/nonexistent/ttyTarsel"));

    // With noReplies set, get times out; the message names the call and the setting, and nothing
    // reaches standard output.
    tarsel_sim::Faults silent;
    silent.noReplies = true;
    sim.setFaults(silent);
    r = onPort({"get", "ID_fRunStop"});
    EXPECT_EQ(r.exitCode, TUNE_TIMEOUT);
    EXPECT_THAT(r.err, StartsWith("TUNE_TIMEOUT: GetCompassParameter ID_fRunStop"));
    EXPECT_EQ(r.out, "");
    // Faults are cleared so the --device check below gets answers.
    sim.setFaults({});

    // A device path instead of a port number.
    r = run({"--device", sim.devicePath(), "--port", "30", "version"});
    // --device gives the simulator's path directly, so the command succeeds though nothing maps
    // port 30.
    EXPECT_EQ(r.exitCode, 0) << r.err;

    // An unknown command, no command at all, and --baud without its value are usage errors with
    // status 2; --help prints usage and exits 0.
    EXPECT_EQ(run({"frobnicate"}).exitCode, 2);
    EXPECT_EQ(run({}).exitCode, 2);
    EXPECT_EQ(run({"--baud"}).exitCode, 2);
    r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_THAT(r.out, StartsWith("Usage: tarselctl"));
}

// A NUL byte in the registry file used to hide every key after it, and
// `register` then reported success without changing what was read. Now the
// damaged line is named, the keys after it still count, and `register`
// repairs the file.
TEST_F(TarselctlTest, ADamagedRegistryIsReportedAndRegisterRepairsIt)
{
    const fs::path file = home.configDir() / "registry.ini";
    std::string text;
    {
        // The registry file written by register in SetUp is read and rewritten in binary, so the
        // NUL byte survives.
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Damage the header of the library's section: its keys' section is lost.
    const std::size_t at = text.find("\\InprocServer32]");
    ASSERT_NE(at, std::string::npos) << text;
    // at points at the backslash, so the NUL lands inside the section name, between "\Inpr" and
    // "ocServer32]".
    text.insert(at + 5, 1, '\0');
    std::ofstream(file, std::ios::binary) << text;

    // With that section ignored, loading the control fails with status 3 and the damage is named
    // along with how to repair it.
    ProcessResult r = onPort({"version"});
    EXPECT_EQ(r.exitCode, 3) << r.err;
    EXPECT_THAT(r.err, HasSubstr("damaged, ignored (tarselctl register repairs it)"));
    // register rewrites the file, after which version succeeds and no warning about damage is
    // printed.
    r = run({"register"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    r = onPort({"version"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_THAT(r.err, ::testing::Not(HasSubstr("damaged")));
}

}  // namespace
}  // namespace tarsel::test
