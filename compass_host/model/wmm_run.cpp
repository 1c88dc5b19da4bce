#include "model/wmm_run.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "model/number_entry.h"

namespace orbisk {

namespace {

template <typename... Args>
std::string format(const char* fmt, Args... args)
{
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, fmt, args...);
    return buffer;
}

std::size_t skipBlanks(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < '!')
        ++i;
    return i;
}

int leadingDigits(const std::string& text)
{
    long value = 0;
    for (std::size_t i = skipBlanks(text); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(value * 10 + (text[i] - '0'), 100000L);
    return static_cast<int>(value);
}

int daysIn(int month)
{
    switch (month) {
    case 2: return 29;
    case 4:
    case 6:
    case 9:
    case 11: return 30;
    default: return 31;
    }
}

const MessageRequest kNumbersOnly{"Tsk, Tsk!", "Numbers only, please.", MessageIcon::Error};

}  // namespace

const char* const WmmRun::kMonths[12] = {"Jan", "Feb", "March", "April", "May",  "June",
                                         "July", "Aug", "Sept", "Oct",   "Nov", "Dec"};

WmmRun::WmmRun(CompassHost& host, std::shared_ptr<const wmm::MagneticModel> model)
    : m_host(host), m_model(std::move(model))
{
    const std::time_t now = std::chrono::system_clock::to_time_t(m_host.clock().wallNow());
    std::tm local{};
    if (localtime_r(&now, &local)) {
        m_day = format("%02d", local.tm_mday);
        m_month = local.tm_mon + 1;
        const int year = local.tm_year + 1900;
        m_year = format("%02d", year < 2000 ? 0 : year - 2000);
    } else {
        m_day = "01";
        m_year = "00";
    }
    m_host.registerDialog(DialogSlot::Wmm, this);
    evaluate();
}

WmmRun::~WmmRun()
{
    m_host.timers().stop(TimerId::Wmm);
    m_host.registerDialog(DialogSlot::Wmm, nullptr);
}

void WmmRun::changed()
{
    evaluate();
    if (onChanged)
        onChanged();
}

// Latitude and longitude: blanks skipped, each leading sign picks the
// hemisphere and is removed; the rest is a number within the limit.
WmmRun::HemisphereText WmmRun::readHemisphere(const std::string& text, double limit)
{
    HemisphereText out;
    std::size_t i = skipBlanks(text);
    while (i < text.size() && (text[i] == '+' || text[i] == '-'))
        out.positive = text[i++] == '+';
    out.rest = text.substr(i);
    if (out.rest.empty())
        return out;
    const std::optional<double> parsed = parseNumber(out.rest);
    if (!parsed) {
        out.problem = Problem::NotANumber;
        return out;
    }
    out.degrees = std::fabs(*parsed);
    out.problem = out.degrees > limit ? Problem::OutOfRange : Problem::None;
    return out;
}

// Altitude: blanks skipped, a run of signs (the last one counts), then whole feet.
WmmRun::AltitudeText WmmRun::readAltitude(const std::string& text)
{
    AltitudeText out;
    std::size_t i = skipBlanks(text);
    bool negative = false;
    while (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    if (i == text.size())
        return out;
    out.empty = false;
    long feet = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            out.problem = Problem::NotANumber;
            return out;
        }
        feet = std::min(feet * 10 + (text[i] - '0'), 10000000L);
    }
    out.feet = static_cast<int>(negative ? -feet : feet);
    out.problem = out.feet < kMinAltitudeFt || out.feet > kMaxAltitudeFt ? Problem::OutOfRange : Problem::None;
    return out;
}

void WmmRun::latitudeEdited(const std::string& text)
{
    m_lat = text;
    m_latDirty = true;
    m_latValid = readHemisphere(text, 90).good();
    changed();
}

void WmmRun::longitudeEdited(const std::string& text)
{
    m_lon = text;
    m_lonDirty = true;
    m_lonValid = readHemisphere(text, 180).good();
    changed();
}

void WmmRun::altitudeEdited(const std::string& text)
{
    m_alt = text;
    m_altDirty = true;
    m_altValid = readAltitude(text).good();
    changed();
}

bool WmmRun::hemisphereLeft(std::string& text, bool& positive, double limit, const char* tooFar, const char* title,
                            bool& valid)
{
    const HemisphereText read = readHemisphere(text, limit);
    if (read.positive)
        positive = *read.positive;
    text = read.rest;
    valid = read.good();
    changed();
    switch (read.problem) {
    case Problem::None: return true;  // an empty field is invalid, but there is nothing to correct
    case Problem::NotANumber: m_host.messages().show(kNumbersOnly); return false;
    case Problem::OutOfRange: m_host.messages().show({title, tooFar, MessageIcon::Error}); return false;
    }
    return true;
}

bool WmmRun::latitudeLeft()
{
    m_latDirty = false;
    return hemisphereLeft(m_lat, m_north, 90, "This latitude is out\nof this world.", "Tsk, Tsk", m_latValid);
}

bool WmmRun::longitudeLeft()
{
    m_lonDirty = false;
    return hemisphereLeft(m_lon, m_east, 180, "This longitude is out\nof this world.", "Tsk, Tsk!", m_lonValid);
}

bool WmmRun::altitudeLeft()
{
    m_altDirty = false;
    const AltitudeText read = readAltitude(m_alt);
    m_altValid = read.good();
    changed();
    switch (read.problem) {
    case Problem::None: return true;
    case Problem::NotANumber: m_host.messages().show(kNumbersOnly); return false;
    case Problem::OutOfRange:
        m_host.messages().show({"C'mon, now!", "You won't have the compass\nat this altitude.", MessageIcon::Error});
        return false;
    }
    return true;
}

void WmmRun::dayLeft()
{
    int day = leadingDigits(m_day);
    if (day == 0)
        day = 1;
    day = std::min(day, daysIn(m_month));
    m_day = format("%d", day);
    changed();
}

void WmmRun::yearLeft()
{
    m_year = format("%02d", std::min(leadingDigits(m_year), 99));
    changed();
}

void WmmRun::monthChosen(int month)
{
    if (month >= 1 && month <= 12)
        m_month = month;
    changed();
}

void WmmRun::setNorth(bool north)
{
    m_north = north;
    changed();
}

void WmmRun::setEast(bool east)
{
    m_east = east;
    changed();
}

WmmQuery WmmRun::query() const
{
    // From the texts as they stand, so a field still being typed counts too.
    const HemisphereText lat = readHemisphere(m_lat, 90);
    const HemisphereText lon = readHemisphere(m_lon, 180);
    const AltitudeText alt = readAltitude(m_alt);
    WmmQuery q;
    q.day = std::max(1, leadingDigits(m_day));
    q.month = m_month;
    q.year = 2000 + std::min(leadingDigits(m_year), 99);
    q.latitudeDeg = lat.positive.value_or(m_north) ? lat.degrees : -lat.degrees;
    q.longitudeDeg = lon.positive.value_or(m_east) ? lon.degrees : -lon.degrees;
    q.altitudeM = alt.feet * kMetresPerFoot;
    return q;
}

void WmmRun::evaluate()
{
    m_ownDeclination.reset();
    if (!m_model || !m_model->loaded()) {
        m_own = "Orbisk has no magnetic model to compare with (WMM2025.COF is missing).";
        return;
    }
    const std::string name = m_model->name();
    if (!submitEnabled()) {
        m_own = "Orbisk's own " + name + ": give latitude, longitude and altitude.";
        return;
    }
    const WmmQuery q = query();
    const double year = wmm::decimalYear(q.year, q.month, q.day);
    if (std::isnan(year)) {
        m_own = "Orbisk's own " + name + ": there is no such date.";
        return;
    }
    if (!m_model->covers(year)) {
        m_own = format("Orbisk's own %s: the date lies outside its years %.0f to %.0f.", name.c_str(), m_model->epoch(),
                       m_model->epoch() + wmm::MagneticModel::kLifeYears);
        return;
    }
    const double d = m_model->evaluate({q.latitudeDeg, q.longitudeDeg, q.altitudeM / 1000.0}, year).declinationDeg();
    m_ownDeclination = d;
    m_own = format("Orbisk's own %s: %.2f (%s).", name.c_str(), d, d >= 0 ? "east" : "west");
}

void WmmRun::submit()
{
    if (m_state != State::Editing)
        return;
    // A field edited and not left yet (Enter pressed in it) is checked now.
    if ((m_latDirty && !latitudeLeft()) || (m_lonDirty && !longitudeLeft()) || (m_altDirty && !altitudeLeft()) ||
        !submitEnabled())
        return;
    m_refusal.clear();
    m_state = State::Awaiting;
    m_host.send(request::worldMagneticModel(query()));
    m_host.timers().start(TimerId::Wmm, kReplyTimeoutMs, [this] { timedOut(); });
    changed();
}

void WmmRun::timedOut()
{
    if (m_state != State::Awaiting)
        return;
    m_state = State::Editing;
    MessageRequest box{"Silence", "Compass failed to reply.", MessageIcon::Error};
    box.detail = m_refusal;
    changed();
    m_host.messages().show(box);
}

bool WmmRun::cancel()
{
    if (m_state == State::Awaiting)
        return false;
    if (m_state == State::Editing) {
        m_state = State::Ended;
        m_host.registerDialog(DialogSlot::Wmm, nullptr);
        if (onEnded)
            onEnded();
    }
    return true;
}

void WmmRun::onReply(const ModuleMessage& message)
{
    if (m_state != State::Awaiting)
        return;
    const auto reply = readWmm(message);
    if (!reply)
        return;
    if (reply->state != 1) {
        m_refusal = format("The module answered with state %d (%s).", reply->state, reply->source.c_str());
        return;
    }
    m_host.timers().stop(TimerId::Wmm);
    const double degrees = countsToDegrees(reply->declination);
    MessageRequest box{"WMM Result",
                       format("Magnetic declination has been\nset to %.2f (", degrees) +
                           (degrees >= 0 ? "east)." : "west)."),
                       MessageIcon::Information};
    box.detail = m_own;
    m_state = State::Ended;
    m_host.registerDialog(DialogSlot::Wmm, nullptr);
    m_host.messages().show(box);
    if (onEnded)
        onEnded();
}

}  // namespace orbisk
