/*
 * Holds the non-widget parts of the NMEA monitor: the seven fixed panel descriptions and a lookup
 * by sentence type, an arrival meter per panel, the text that states a meter's rate and age, and a
 * single sentence query. The monitor window builds its panels from panelSpecs() by index, feeds
 * every unsolicited sentence into its panel's meter through arrived() and queried ones through
 * seen(), and formats the meter's readings with arrivalText. querySentence reports any failure
 * under the panel's own error text.
 */
#include "core/windows/monitor/monitor_model.h"

#include <cstdio>

#include "core/link/compass_link.h"
#include "core/link/result_text.h"
#include "core/texts/messages.h"

namespace vantor {

const std::array<PanelSpec, 7>& panelSpecs()
{
    using T = TextId;
    // Built once on first use. The order is relied on by the window, which indexes its panels and
    // places their frames by position. Ascii has no query error text, so it gets no Query button.
    static const std::array<PanelSpec, 7> kPanels{{
        {NmeaType::HDG, T::HdgRate,
         {T::HdgHeading, T::HdgDeviation, T::HdgDevDirection, T::HdgVariation, T::HdgVarDirection}, T::HdgTip,
         T::QueryHdgFailed},
        {NmeaType::XDR, T::XdrRate, {T::XdrPitch, T::XdrRoll, T::XdrMagX, T::XdrMagY, T::XdrMagZ, T::XdrMagT},
         T::XdrTip, T::QueryXdrFailed},
        {NmeaType::RCD, T::RcdRate,
         {T::RcdTiltAp, T::RcdTiltAm, T::RcdMagA, T::RcdMagB, T::RcdMagC, T::RcdTiltBp, T::RcdTiltBm, T::RcdMagAsr,
          T::RcdMagBsr, T::RcdMagCsr},
         T::RcdTip, T::QueryRcdFailed},
        {NmeaType::HDT, T::HdtRate, {T::HdtHeading}, T::HdtTip, T::QueryHdtFailed},
        {NmeaType::HPR, T::HprRate,
         {T::HprHeading, T::HprHeadingStatus, T::HprPitch, T::HprPitchStatus, T::HprRoll, T::HprRollStatus},
         T::HprTip, T::QueryHprFailed},
        {NmeaType::CCD, T::CcdRate,
         {T::CcdTanP, T::CcdTanR, T::CcdMagX, T::CcdMagY, T::CcdMagZ, T::CcdMagTotal, T::CcdHeading}, T::CcdTip,
         T::QueryCcdFailed},
        {NmeaType::ASCII, T::AsciiRate, {T::AsciiHeading}, T::AsciiTip, std::nullopt},
    }};
    return kPanels;
}

const PanelSpec& panelSpec(NmeaType type)
{
    for (const PanelSpec& p : panelSpecs())
        if (p.type == type)
            return p;
    // Returns the HDG panel for a type not in the table.
    return panelSpecs()[0];
}

// ---- arrivals --------------------------------------------------------------------

void ArrivalMeter::arrived(std::int64_t nowMs)
{
    m_times.push_back(nowMs);
    m_latest = nowMs;
    forget(nowMs);
}

void ArrivalMeter::forget(std::int64_t nowMs)
{
    // The comparison is strict, so a time exactly kWindowMs old stays. At now 20000, a time of
    // 10000 is kept and 9999 is dropped.
    while (!m_times.empty() && m_times.front() < nowMs - kWindowMs)
        m_times.pop_front();
}

long ArrivalMeter::perMinute(std::int64_t nowMs)
{
    forget(nowMs);
    // The count in the ten-second window is scaled by 6. For example, 50 sentences give 300/min.
    return static_cast<long>(m_times.size()) * (60'000 / kWindowMs);
}

std::optional<std::int64_t> ArrivalMeter::ageMs(std::int64_t nowMs) const
{
    // Stays empty until arrived() or seen() has been called once.
    if (!m_latest)
        return std::nullopt;
    return nowMs - *m_latest;
}

std::string arrivalText(std::optional<long> perMinute, std::optional<std::int64_t> ageMs)
{
    if (!ageMs)
        return "no sentence yet";
    char age[48];
    const double seconds = static_cast<double>(*ageMs) / 1000.0;
    // Coarser units are used as the age grows: 2300 ms gives "2.3 s ago", 45000 gives "45 s ago",
    // 300000 gives "5 min ago" and 10800000 gives "3 h ago".
    if (seconds < 10)
        std::snprintf(age, sizeof age, "%.1f s ago", seconds);
    else if (seconds < 120)
        std::snprintf(age, sizeof age, "%.0f s ago", seconds);
    else if (seconds < 7200)
        std::snprintf(age, sizeof age, "%.0f min ago", seconds / 60);
    else
        std::snprintf(age, sizeof age, "%.0f h ago", seconds / 3600);
    // A missing rate is shown as 0/min.
    return "measured " + std::to_string(perMinute.value_or(0)) + "/min, " + age;
}

// ---- queries ------------------------------------------------------------------------

std::optional<SentenceData> querySentence(CompassLink& link, Messages& messages, int unit, NmeaType type)
{
    const PanelSpec& spec = panelSpec(type);
    // Types without a query error text return empty without touching the link.
    if (!spec.queryError)
        return std::nullopt;
    SentenceData data;
    const int result = link.querySentence(unit, type, data);
    if (result == kResultSuccess)
        return data;
    // An empty result text means nothing is reported. A timeout is reported quietly, and any other
    // failure as a plain warning.
    const std::string text = link.resultText(result);
    if (!text.empty())
        messages.report(*spec.queryError, "Error:  " + text,
                        result == kResultTimeout ? ReportKind::WarningQuiet : ReportKind::Warning);
    return std::nullopt;
}

}  // namespace vantor
