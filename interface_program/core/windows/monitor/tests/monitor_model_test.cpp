// The monitor's panels, its arrival meter and the query with its errors.

#include <gtest/gtest.h>

#include "core/testing/link_fixture.h"
#include "core/windows/monitor/monitor_model.h"

namespace vantor {
namespace {

// Tests the monitor model: the panel table, the arrival meter and querySentence with its error
// reports. The first test walks panelSpecs(), summing each panel's boxes and its query-error
// entries, and checks that a default sentence of each panel's type maps back to that type through
// typeOf. The second drives an ArrivalMeter with millisecond timestamps and reads perMinute, ageMs
// and arrivalText at chosen times. The third scripts LinkFixture's fake compass with values or
// error results and checks what querySentence returns, the message box text and icon, whether the
// log received the error, and that the busy count ends at zero.
TEST(MonitorPanels, SevenPanelsWithTheirFields)
{
    std::size_t fields = 0, queries = 0;
    for (const PanelSpec& p : panelSpecs()) {
        fields += p.fields.size();
        queries += p.queryError ? 1 : 0;
        // Every panel shows as many boxes as its sentence gives values.
        SentenceData sample;
        switch (p.type) {
        case NmeaType::HDG: sample = HdgData{}; break;
        case NmeaType::HDT: sample = HdtData{}; break;
        case NmeaType::XDR: sample = XdrData{}; break;
        case NmeaType::HPR: sample = HprData{}; break;
        case NmeaType::CCD: sample = CcdData{}; break;
        case NmeaType::ASCII: sample = AsciiData{}; break;
        case NmeaType::RCD: sample = RcdData{}; break;
        }
        EXPECT_EQ(typeOf(sample), p.type);
    }
    // Seven panels with 36 boxes in all.
    EXPECT_EQ(fields, 5u + 6 + 10 + 1 + 6 + 7 + 1);
    EXPECT_EQ(queries, 6u) << "every panel but Ascii has a Query button";
    EXPECT_FALSE(panelSpec(NmeaType::ASCII).queryError);
    // The RCD panel keeps its own box order, so box 5 is named by the table rather than by the
    // sentence's field order.
    EXPECT_EQ(panelSpec(NmeaType::RCD).fields[5], TextId::RcdTiltBp);
}

TEST(ArrivalMeter, RateOverTheLastTenSecondsAndAge)
{
    ArrivalMeter m;
    // Before any arrival the rate is 0 and there is no age, which arrivalText turns into its own
    // wording.
    EXPECT_EQ(m.perMinute(0), 0);
    EXPECT_FALSE(m.ageMs(0));
    EXPECT_EQ(arrivalText(m.perMinute(0), m.ageMs(0)), "no sentence yet");
    // 300 per minute: one every 200 ms for 20 s.
    for (std::int64_t t = 0; t < 20'000; t += 200)
        m.arrived(t);
    // Arrivals at 0, 200 … 19,800 ms; the ten seconds before 19,900 hold 50 of them, and 50 × 6
    // gives 300 per minute.
    EXPECT_EQ(m.perMinute(19'900), 300);
    // The last arrival was at 19,800, so at 20,000 the age is 200 ms, shown as 0.2 s.
    EXPECT_EQ(*m.ageMs(20'000), 200);
    EXPECT_EQ(arrivalText(m.perMinute(20'000), m.ageMs(20'000)), "measured 300/min, 0.2 s ago");
    // Silent since: the rate falls to 0 over ten seconds, the age grows.
    EXPECT_EQ(m.perMinute(25'000), 150);
    EXPECT_EQ(m.perMinute(30'000), 0);
    m.seen(40'000);  // a queried sentence: its age, not the rate
    EXPECT_EQ(m.perMinute(40'000), 0);
    // seen() restarts the age without adding to the rate.
    EXPECT_EQ(*m.ageMs(40'000), 0);
    // The age counts from the seen() at 40,000: 25 s at 65,000.
    EXPECT_EQ(arrivalText(m.perMinute(65'000), m.ageMs(65'000)), "measured 0/min, 25 s ago");
    // Long ages change unit: 600,000 ms reads as 10 min and 3 × 3,600,000 ms as 3 h.
    EXPECT_EQ(arrivalText(0, 600'000), "measured 0/min, 10 min ago");
    EXPECT_EQ(arrivalText(0, 3 * 3'600'000), "measured 0/min, 3 h ago");
}

// LinkFixture supplies the connected link, the fake compass, the message boxes and the log text
// used below.
class MonitorQueryTest : public ::testing::Test, public test::LinkFixture {};

TEST_F(MonitorQueryTest, QueriesAndTheirErrors)
{
    ASSERT_TRUE(connect());
    // The fake returns these values to an HDG query; the first, 1234, comes back as the heading in
    // tenths.
    fake().queryValues[tarsel::NMEA_HDG] = {1234, -5, 20, 0};
    const auto hdg = querySentence(m_link, m_messages, 0, NmeaType::HDG);
    ASSERT_TRUE(hdg);
    EXPECT_EQ(std::get<HdgData>(*hdg).headingX10, 1234);
    // A successful query opens no message box.
    EXPECT_EQ(m_boxes.count(), 0u);

    struct Case {
        NmeaType type;
        int module;
        int result;
        const char* text;
        MessageIcon icon;
        bool logged;
    };
    // Only the timeout cases expect the error to stay out of the log; the syntax, event and send
    // errors are logged.
    const Case cases[] = {
        {NmeaType::XDR, tarsel::NMEA_XDR, tarsel::TUNE_TIMEOUT, "Error requesting XDR Sentence\nError:  Timeout",
         MessageIcon::Warning, false},
        {NmeaType::CCD, tarsel::NMEA_CCD, tarsel::TUNE_SYNTAX, "Error requesting CCD Sentence\nError:  Syntax",
         MessageIcon::Warning, true},
        {NmeaType::HPR, tarsel::NMEA_HPR, tarsel::TUNE_EVENT_ERR, "Error requesting HPR Sentence\nError:  Event Error",
         MessageIcon::Warning, true},
        {NmeaType::RCD, tarsel::NMEA_RCD, tarsel::TUNE_TIMEOUT, "Error requesting RCD Sentence\nError:  Timeout",
         MessageIcon::Warning, false},
        {NmeaType::HDT, tarsel::NMEA_HDT, tarsel::TUNE_SEND_ERR, "Error requesting HDT Sentence\nError:  Send Error",
         MessageIcon::Warning, true},
    };
    for (const Case& c : cases) {
        // Each case sets the result for its own sentence's module, so earlier cases do not affect
        // it.
        fake().queryResults[c.module] = {c.result};
        EXPECT_FALSE(querySentence(m_link, m_messages, 0, c.type)) << c.text;
        EXPECT_EQ(m_boxes.last().text, c.text);
        EXPECT_EQ(m_boxes.last().icon, c.icon) << c.text;
        // The first line, "Error requesting … Sentence", is the part looked for in the log.
        const std::string firstLine = std::string(c.text).substr(0, std::string(c.text).find('\n'));
        EXPECT_EQ(logText().find(firstLine) != std::string::npos, c.logged) << c.text;
    }
    // Failed queries too leave the busy count back at zero.
    EXPECT_EQ(m_host.busy, 0) << "the hourglass is back to normal";
}

}  // namespace
}  // namespace vantor
