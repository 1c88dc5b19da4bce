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
bool WmmRun::hemisphereLeft(std::string& text, bool& positive, double limit, const char* tooFar, const char* title,
                            bool& valid, double& value)
{
    std::size_t i = skipBlanks(text);
    while (i < text.size() && (text[i] == '+' || text[i] == '-'))
        positive = text[i++] == '+';
    text = text.substr(i);
    valid = false;
    if (text.empty()) {
        changed();
        return true;  // nothing typed yet: invalid, but nothing to correct
    }
    const std::optional<double> parsed = parseNumber(text);
    if (!parsed) {
        changed();
        m_host.messages().show(kNumbersOnly);
        return false;
    }
    value = std::fabs(*parsed);
    if (value > limit) {
        changed();
        m_host.messages().show({title, tooFar, MessageIcon::Error});
        return false;
    }
    valid = true;
    changed();
    return true;
}

bool WmmRun::latitudeLeft()
{
    m_latDirty = false;
    return hemisphereLeft(m_lat, m_north, 90, "This latitude is out\nof this world.", "Tsk, Tsk", m_latValid, m_latDeg);
}

bool WmmRun::longitudeLeft()
{
    m_lonDirty = false;
    return hemisphereLeft(m_lon, m_east, 180, "This longitude is out\nof this world.", "Tsk, Tsk!", m_lonValid, m_lonDeg);
}

// Altitude: blanks skipped, a run of signs (the last one counts), then whole feet.
bool WmmRun::altitudeLeft()
{
    m_altDirty = false;
    std::size_t i = skipBlanks(m_alt);
    bool negative = false;
    while (i < m_alt.size() && (m_alt[i] == '+' || m_alt[i] == '-'))
        negative = m_alt[i++] == '-';
    m_altValid = false;
    if (i == m_alt.size()) {
        changed();
        return true;
    }
    long feet = 0;
    for (; i < m_alt.size(); ++i) {
        if (m_alt[i] < '0' || m_alt[i] > '9') {
            changed();
            m_host.messages().show(kNumbersOnly);
            return false;
        }
        feet = std::min(feet * 10 + (m_alt[i] - '0'), 10000000L);
    }
    if (negative)
        feet = -feet;
    if (feet < kMinAltitudeFt || feet > kMaxAltitudeFt) {
        changed();
        m_host.messages().show({"C'mon, now!", "You won't have the compass\nat this altitude.", MessageIcon::Error});
        return false;
    }
    m_altFt = static_cast<int>(feet);
    m_altValid = true;
    changed();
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
    WmmQuery q;
    q.day = std::max(1, leadingDigits(m_day));
    q.month = m_month;
    q.year = 2000 + std::min(leadingDigits(m_year), 99);
    q.latitudeDeg = m_north ? m_latDeg : -m_latDeg;
    q.longitudeDeg = m_east ? m_lonDeg : -m_lonDeg;
    q.altitudeM = m_altFt * kMetresPerFoot;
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
