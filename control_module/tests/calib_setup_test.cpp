// Switching the compass into a calibration set-up and back, against a
// scripted compass that keeps its parameters.

#include <gtest/gtest.h>

#include "calib_setup.h"
#include "io_fixture.h"

using namespace tarsel;
using namespace tarsel::test;

namespace {

// ask records each text, runs onAsk, then gives the answer at the question's position, repeating
// the last one once they run out; with no answers it cancels. With {Retry, Cancel}, the first
// question gets Retry and every later one Cancel.
class Prompt : public IRestorePrompt {
public:
    Answer ask(const char* text) override
    {
        texts.emplace_back(text);
        if (onAsk)
            onAsk();
        // min(texts.size(), answers.size()) is at least 1 here because texts was just pushed and
        // answers is not empty.
        return answers.empty() ? Answer::Cancel : answers[std::min(texts.size(), answers.size()) - 1];
    }
    std::vector<std::string> texts;
    std::vector<Answer> answers;
    std::function<void()> onAsk;
};

// The HDT, HPR and CCD rates and both time constants start non-zero, so set-up has writes to make
// and restore has values to put back; the HDG rate is already off. Each line the peer receives
// goes to compass, which answers it and records the writes.
class CalSetupTest : public IoTest {
protected:
    void SetUp() override
    {
        IoTest::SetUp();
        compass.set(ID_cHDGrateIndex, "0");  // already off: no write for it
        compass.set(ID_cHDTrateIndex, "5");
        compass.set(ID_cXDRrateIndex, "0");
        compass.set(ID_cHPRrateIndex, "11");
        compass.set(ID_cCCDrateIndex, "3");
        compass.set(ID_cASCIIrateIndex, "0");
        compass.set(ID_cRCDrateIndex, "0");
        compass.set(ID_cMagTC, "4");
        compass.set(ID_cTiltTC, "2");
        compass.set(ID_fRunStop, "0");
        compass.set(ID_iMagXoffset, "120");
        compass.set(ID_iMagYoffset, "-40");
        compass.set(ID_iMagZoffset, "7");
        compass.set(ID_iUserZoffset, "-3");
        peer = std::make_unique<ScriptedPeer>(line, [this](const std::string& l, ScriptedPeer& p) { compass.handle(l, p); });
        io = open();
    }
    void TearDown() override
    {
        // Torn down in reverse order of creation: the I/O object goes while the peer it talks to
        // still exists.
        io.reset();
        peer.reset();
    }

    FakeParams compass;
    std::unique_ptr<ScriptedPeer> peer;
    std::unique_ptr<CCompassIo> io;
};

}  // namespace

TEST(CalibrationRate, FollowsRotateTime)
{
    // Rotate times 2 and 4 have their own indexes; 1, 3 and 0 all give 14.
    EXPECT_EQ(calibrationRateIndex(1), 14);
    EXPECT_EQ(calibrationRateIndex(2), 12);
    EXPECT_EQ(calibrationRateIndex(4), 16);
    EXPECT_EQ(calibrationRateIndex(3), 14);
    EXPECT_EQ(calibrationRateIndex(0), 14);
}

TEST_F(CalSetupTest, SetUpSavesAndSwitchesThenRestorePutsItBack)
{
    // Switched on first, so the test can see set-up turn CCD events off.
    io->setEventDisabled(NMEA_CCD, false);
    CalSettingsSave save;
    calibrationSetup(*io, calibrationRateIndex(1), save);
    EXPECT_EQ(save.state, CAL_CONTINUE);
    EXPECT_TRUE(save.settingsSaved);
    EXPECT_EQ(save.magXoffset, 120);
    EXPECT_EQ(save.magYoffset, -40);
    EXPECT_EQ(save.magZoffset, 7);
    EXPECT_EQ(save.userZoffset, -3);
    EXPECT_TRUE(io->eventDisabled(NMEA_CCD)) << "no CCD events while calibrating";

    // Fifteen reads in order, then only the writes that change something.
    const auto lines = peer->lines();
    ASSERT_GE(lines.size(), 15u);
    const char* reads[] = {"#BAA?", "#BAB?", "#BAC?", "#BAD?", "#BAF?", "#BB0?", "#BAE?", "#BA3?",
                           "#BA2?", "#FA0.3?", "#I3DA?", "#IC4?", "#IC6?", "#IC8?", "#I248?"};
    for (std::size_t i = 0; i < 15; ++i)
        EXPECT_TRUE(lines[i].starts_with(reads[i])) << i << ": " << lines[i];
    // Only rows that differ from the calibration values are written: the HDT (5) and HPR (11)
    // rates and the two time constants (4, 2) go to 0, the CCD rate goes from 3 to 14 and RunStop
    // from 0 to 1, while the zero rates get no write.
    EXPECT_EQ(compass.writes, (std::vector<std::string>{"BAB=0", "BAD=0", "BA3=0", "BA2=0", "BAF=14", "FA0.3=1"}));

    compass.writes.clear();
    Prompt prompt;
    EXPECT_EQ(restoreCompassSettings(*io, save, &prompt), CAL_CONTINUE);
    EXPECT_TRUE(prompt.texts.empty());
    // Restore writes every saved row back, zeros included: the two time constants and RunStop
    // first, then the seven rate indexes with the CCD rate last.
    EXPECT_EQ(compass.writes, (std::vector<std::string>{"BA3=4", "BA2=2", "FA0.3=0", "BAB=5", "BAA=0", "BAC=0",
                                                        "BAD=11", "BAE=0", "BB0=0", "BAF=3"}));
    EXPECT_FALSE(io->eventDisabled(NMEA_CCD));
    EXPECT_FALSE(save.settingsSaved);

    compass.writes.clear();
    // After a restore settingsSaved is false, so a second restore has nothing to write.
    EXPECT_EQ(restoreCompassSettings(*io, save, &prompt), CAL_CONTINUE) << "nothing saved: done at once";
    EXPECT_TRUE(compass.writes.empty());
}

TEST_F(CalSetupTest, AFailedReadChangesNothing)
{
    // Ten digits is longer than any field the reader takes, so this read fails during set-up's
    // reads, before any write is made.
    compass.set(ID_cMagTC, "1234567890");  // a value the compass would never send: unreadable
    CalSettingsSave save;
    calibrationSetup(*io, 14, save);
    EXPECT_EQ(save.state, CAL_SETUP_ERR);
    EXPECT_TRUE(compass.writes.empty());
    EXPECT_FALSE(io->eventDisabled(NMEA_CCD));
}

TEST_F(CalSetupTest, AFailedWriteIsUndoneAsFarAsItGot)
{
    io->setEventDisabled(NMEA_CCD, false);
    // The refused time-constant write stops set-up after three writes have gone through.
    compass.refuse(ID_cTiltTC, '6');
    CalSettingsSave save;
    calibrationSetup(*io, 14, save);
    EXPECT_EQ(save.state, 1);
    // The refused write is not recorded, so the list shows how far set-up got.
    EXPECT_EQ(compass.writes, (std::vector<std::string>{"BAB=0", "BAD=0", "BA3=0"}));

    // accept lets the restore writes through, and they bring back the rows set-up had already
    // changed.
    compass.accept();
    Prompt prompt;
    EXPECT_EQ(restoreCompassSettings(*io, save, &prompt), CAL_CONTINUE);
    EXPECT_EQ(compass.get(ID_cHDTrateIndex), "5");
    EXPECT_EQ(compass.get(ID_cHPRrateIndex), "11");
    EXPECT_EQ(compass.get(ID_cMagTC), "4");
    EXPECT_FALSE(io->eventDisabled(NMEA_CCD)) << "CCD events come back after a failed set-up";
}

TEST_F(CalSetupTest, RestoreAsksRetryOrCancel)
{
    CalSettingsSave save;
    calibrationSetup(*io, 14, save);
    ASSERT_EQ(save.state, CAL_CONTINUE);

    // Cancel: the settings stay marked as saved, CCD events stay off.
    compass.refuse(-1, '8');
    Prompt cancel;
    cancel.answers = {IRestorePrompt::Answer::Cancel};
    // Cancel makes restore return 0 after asking once, and leaves the saved values in place for a
    // later try.
    EXPECT_EQ(restoreCompassSettings(*io, save, &cancel), 0);
    EXPECT_EQ(cancel.texts, std::vector<std::string>{"Error Restoring Compass Settings"});
    EXPECT_TRUE(save.settingsSaved);
    EXPECT_TRUE(io->eventDisabled(NMEA_CCD));

    // Retry starts again from the first write.
    Prompt retry;
    retry.answers = {IRestorePrompt::Answer::Retry};
    // The refusal is lifted at the moment the question is asked, so the retry goes through; it
    // repeats all ten writes, not only the one that failed.
    retry.onAsk = [&] { compass.accept(); };
    compass.writes.clear();
    EXPECT_EQ(restoreCompassSettings(*io, save, &retry), CAL_CONTINUE);
    EXPECT_EQ(retry.texts.size(), 1u);
    ASSERT_EQ(compass.writes.size(), 10u);
    EXPECT_EQ(compass.writes.front(), "BA3=4");
    EXPECT_FALSE(save.settingsSaved);

    // Without a prompt a failure ends as Cancel.
    calibrationSetup(*io, 14, save);
    compass.refuse(-1, '8');
    EXPECT_EQ(restoreCompassSettings(*io, save, nullptr), 0);
}
