#pragma once
// The NMEA monitor without its widgets: the seven panels (their texts and
// fields), the query of one sentence with its error report, and what each
// panel says about its sentences' arrival: the rate measured over the last
// ten seconds and the age of the latest one, beside the configured rate.

#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "core/link/sentence_data.h"
#include "core/texts/text_ids.h"

namespace vantor {

class CaptureControl;
class CompassLink;
class Messages;

struct PanelSpec {
    NmeaType type;
    TextId rateCaption;          // "HDG Rate"
    std::vector<TextId> fields;  // the value boxes' labels, in order
    TextId tooltip;
    std::optional<TextId> queryError;  // none: no Query button (Ascii)
};

// HDG, XDR, RCD, HDT, HPR, CCD, Ascii.
const std::array<PanelSpec, 7>& panelSpecs();
const PanelSpec& panelSpec(NmeaType type);

// When the sentences of one type arrived, for the rate measured and the age shown.
class ArrivalMeter {
public:
    static constexpr std::int64_t kWindowMs = 10'000;

    // An unsolicited sentence: counts for the rate and the age.
    void arrived(std::int64_t nowMs);
    // A queried one: counts for the age only.
    void seen(std::int64_t nowMs) { m_latest = nowMs; }
    // Sentences per minute over the last ten seconds.
    long perMinute(std::int64_t nowMs);
    // Milliseconds since the latest one; none yet: empty.
    std::optional<std::int64_t> ageMs(std::int64_t nowMs) const;

private:
    void forget(std::int64_t nowMs);
    std::deque<std::int64_t> m_times;
    std::optional<std::int64_t> m_latest;
};

// "measured 298/min, 0.4 s ago"; "no sentence yet".
std::string arrivalText(std::optional<long> perMinute, std::optional<std::int64_t> ageMs);

// One query: GetHDG … for the type; on success the sentence, else the
// failure reported under the panel's error text (a time-out not logged).
std::optional<SentenceData> querySentence(CompassLink& link, Messages& messages, int unit, NmeaType type);

}  // namespace vantor
