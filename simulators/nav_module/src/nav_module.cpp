/*
 * Models a navigation module behind a byte stream. receive() feeds host bytes to a frame reader,
 * and handle() answers each complete request. advance(), called whenever nextDueMs() comes due,
 * powers the module up, steps the compensation routine and sends the scheduled orientation frames,
 * NMEA sentences, --every messages and fault bursts. All output is appended to a caller's buffer
 * through sendFrame() and sendSentence(), which apply the silent, bad-checksum and oversize faults
 * and count what goes out. Headings come from the scripted vehicle, bent by a sine/cosine
 * deviation that a fitted compensation shrinks by its quality, then shifted by the live
 * declination and azimuth offset. The live values are reloaded from the flash copy at every
 * power-up, and a reset request keeps the module quiet until that power-up runs.
 */
#include "nav_sim/nav_module.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <numbers>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "compensation.h"

namespace nav_sim {

namespace {

// Message IDs the module speaks.
enum : std::uint16_t {
    NMEA = 32,
    RESET = 66,
    DPOWER = 68,
    DBAUD = 71,
    DTEST = 72,
    DSTAT = 73,
    DFCTRY = 74,
    DPED = 78,
    DINICAL = 80,
    DINIP = 82,
    DINIA = 83,
    DIMVAR = 84,
    DWMM = 85,
    DZDR = 86,
    DPOSN = 87,
    DOBSR = 89,
    DGPSCT = 94,
    DGPVT = 95,
    DRAWD = 100,
    DCCTBL = 101,
    DSDFLT = 102,
    DMCALP = 103,
    DSVCAL = 105,
    DORIENT = 112,
    DRMC = 113,
    DMCAL = 114,
    DBUG = 126,
    DORRATE = 127,
    DVRSN = 195,
};

// 65536 counts make a full turn, about 182.04 counts per degree.
constexpr double kCountsPerDegree = 65536.0 / 360.0;
// Bit 8, 0x0100, which is also the options value the command line defaults to.
constexpr std::uint16_t kCompensationParametersOption = 1u << 8;
constexpr int kFastestOrientMs = 10;
constexpr int kSlowestOrientMs = 30000;
// Metres per step, used to turn distance travelled into the DPOSN step count.
constexpr double kStepLengthM = 0.75;

// Rounds to counts and keeps only the low 16 bits, so angles past ±180 wrap instead of saturating:
// -90 gives -16384, 180 gives 32768 and so -32768, and 270 gives 49152 and so -16384.
std::int16_t signedCounts(double degrees)
{
    const long c = std::lround(degrees * kCountsPerDegree);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(c & 0xFFFF));
}

// Wraps to 0..360 first and masks after rounding, so 359.999 rounds to 65536 and comes out as 0.
std::uint16_t headingCounts(double degrees)
{
    return static_cast<std::uint16_t>(std::lround(wrap360(degrees) * kCountsPerDegree) & 0xFFFF);
}

double degreesOf(std::int16_t counts) { return counts * 360.0 / 65536.0; }

// 0 switches the stream off; any other request is held to 10..30000 ms, so 5 becomes 10 and 40000
// becomes 30000.
std::int16_t orientInterval(std::uint16_t asked)
{
    if (asked == 0)
        return 0;
    return static_cast<std::int16_t>(std::clamp<int>(asked, kFastestOrientMs, kSlowestOrientMs));
}

// The index DBAUD reports; any rate outside the list, 0 included, gives 255.
int baudIndex(int baud)
{
    switch (baud) {
    case 4800: return 0;
    case 9600: return 1;
    case 19200: return 2;
    case 38400: return 3;
    default: return 255;
    }
}

// Next time a periodic output is due, without a flood after a late wake-up.
void reschedule(std::int64_t& next, int interval, std::int64_t now)
{
    // With next 1000 and interval 100, a call at now 1050 moves next to 1100. A late call at now
    // 1350 also gets 1100, which is not after now, so next jumps to 1450 and one message goes out
    // instead of four.
    next += interval;
    if (next <= now)
        next = now + interval;
}

}  // namespace

// m_startMs is time zero for the vehicle script and what nextDueMs returns before power-up; every
// periodic slot holds 0 until powerUp sets it.
NavModule::NavModule(const ModuleConfig& config, const platform::Clock& clock)
    : m_config(config),
      m_clock(clock),
      m_vehicle(config.vehicle),
      m_compensation(std::make_unique<Compensation>(config.compensation)),
      m_flash(config.defaults),
      m_startMs(clock.nowMs()),
      m_nextPeriodic(config.periodic.size(), 0)
{
}

NavModule::~NavModule() = default;

void NavModule::setMagneticModel(std::shared_ptr<const MagneticModel> model) { m_model = std::move(model); }

void NavModule::setFaults(const Faults& faults)
{
    // Only a change of burst interval restarts the burst timer from now; toggling silent or any
    // other fault keeps the pending burst time.
    const bool burstChanged = faults.burstIntervalMs != m_config.faults.burstIntervalMs;
    m_config.faults = faults;
    if (burstChanged)
        m_nextBurst = m_clock.nowMs() + faults.burstIntervalMs;
}

void NavModule::setVehicle(const VehicleScript& script)
{
    // The new script continues from now, not from the start.
    m_config.vehicle = script;
    m_vehicle = Vehicle(script);
    m_startMs = m_clock.nowMs();
}

CompensationScript& NavModule::compensationScript() { return m_compensation->script(); }

// --- time and state ---------------------------------------------------------

void NavModule::powerUp(std::int64_t now, Bytes& out)
{
    // Clearing m_restartAt ends the reset silence, which is what lets advance and receive run
    // normally again.
    m_poweredUp = true;
    m_restartAt = -1;
    ++m_counters.powerUps;
    // Live values are copied from flash here. Changes made with DIMVAR, DINICAL or DORRATE
    // therefore last only until the next reset, while DSDFLT writes take effect only after one.
    m_declination = m_flash.declination;
    m_azimuthOffset = m_flash.azimuthOffset;
    m_rollOffset = m_flash.rollOffset;
    m_pitchOffset = m_flash.pitchOffset;
    m_orientInterval = orientInterval(static_cast<std::uint16_t>(m_flash.orientIntervalMs));
    // The first orientation frame comes one interval after power-up; with interval 0, advance and
    // nextDueMs never look at m_nextOrient.
    m_nextOrient = now + m_orientInterval;
    m_nextSentence = now + m_config.nmeaIntervalMs;
    m_nextBurst = now + m_config.faults.burstIntervalMs;
    for (std::size_t i = 0; i < m_nextPeriodic.size(); ++i)
        m_nextPeriodic[i] = now + m_config.periodic[i].intervalMs;
    // Sent at every power-up, the first start and each restart after a reset alike.
    sendFrame(out, DPOWER, PayloadWriter().text(m_config.powerText).take());
}

std::int64_t NavModule::nextDueMs() const
{
    // The start time is already past, so the first advance runs at once and powers the module up.
    if (!m_poweredUp)
        return m_startMs;
    // During the reset silence only the restart time matters; no other output can fall due.
    if (m_restartAt >= 0)
        return m_restartAt;
    // Starts from the compensation routine's time and takes the earliest of the streams that are
    // switched on.
    std::int64_t due = m_compensation->nextDueMs();
    if (m_orientInterval > 0)
        due = std::min(due, m_nextOrient);
    if (m_config.nmeaIntervalMs > 0)
        due = std::min(due, m_nextSentence);
    if (m_config.faults.burstSize > 0 && m_config.faults.burstIntervalMs > 0)
        due = std::min(due, m_nextBurst);
    for (std::size_t i = 0; i < m_nextPeriodic.size(); ++i)
        if (m_config.periodic[i].intervalMs > 0)
            due = std::min(due, m_nextPeriodic[i]);
    return due;
}

void NavModule::advance(Bytes& out)
{
    const std::int64_t now = m_clock.nowMs();
    // Powers up on the first call or once the restart time has passed; powerUp clears m_restartAt,
    // so the check below then lets the tick go on.
    if (!m_poweredUp || (m_restartAt >= 0 && now >= m_restartAt))
        powerUp(now, out);
    // Still inside the reset silence, so nothing else runs.
    if (m_restartAt >= 0)
        return;

    // The routine bins the heading as sensed before any compensation.
    const auto raw = [this](std::int64_t ms) {
        const double h = m_vehicle.attitude(seconds(ms)).headingDeg;
        return wrap360(h + deviation(h));
    };
    // The routine gets the flash-failure fault along with the time and raw heading; each time it
    // returns true, a DMCAL report goes out unasked.
    if (m_compensation->advance(now, raw, m_config.faults.flashFailure))
        sendFrame(out, DMCAL, m_compensation->report());

    // Each stream sends at most one message per call, however many intervals were missed, and the
    // order in one tick is DMCAL, orientation, NMEA, --every messages, then burst.
    if (m_orientInterval > 0 && now >= m_nextOrient) {
        sendFrame(out, DORIENT, orientationPayload(now));
        reschedule(m_nextOrient, m_orientInterval, now);
    }
    if (m_config.nmeaIntervalMs > 0 && now >= m_nextSentence) {
        sendSentence(out, headingSentence(now));
        reschedule(m_nextSentence, m_config.nmeaIntervalMs, now);
    }
    for (std::size_t i = 0; i < m_nextPeriodic.size(); ++i) {
        const Periodic& p = m_config.periodic[i];
        if (p.intervalMs > 0 && now >= m_nextPeriodic[i]) {
            emit(p.id, out);
            reschedule(m_nextPeriodic[i], p.intervalMs, now);
        }
    }
    const Faults& f = m_config.faults;
    if (f.burstSize > 0 && f.burstIntervalMs > 0 && now >= m_nextBurst) {
        burst(f.burstSize, out);
        reschedule(m_nextBurst, f.burstIntervalMs, now);
    }
}

// With the default 3,-2 this gives -2 at heading 0, +3 at 90 and +2 at 180.
double NavModule::deviation(double headingDeg) const
{
    const VehicleScript& s = m_vehicle.script();
    const double rad = headingDeg * std::numbers::pi / 180.0;
    return s.deviationSinDeg * std::sin(rad) + s.deviationCosDeg * std::cos(rad);
}

// For a true heading of 90 with deviation +3 the uncompensated sensor reads 93. After a fit with
// stored quality 88, 12% of the error is left: 0.36, so 90.36. The quality is clamped to 0..100,
// so a value over 100 removes all of it.
double NavModule::sensedHeading(std::int64_t ms) const
{
    // What the sensor makes of the heading in this vehicle: the deviation,
    // less what a compensation took out of it.
    const double h = m_vehicle.attitude(seconds(ms)).headingDeg;
    double error = deviation(h);
    if (m_compensation->fitted())
        error *= 1.0 - std::clamp(m_compensation->storedQuality(), 0, 100) / 100.0;
    return wrap360(h + error);
}

// The vehicle's own attitude, without deviation, declination or offsets.
Attitude NavModule::attitudeNow() const { return m_vehicle.attitude(seconds(m_clock.nowMs())); }

// The same sums the orientation frame sends, kept in degrees instead of counts.
Attitude NavModule::reportedAttitudeNow() const
{
    const std::int64_t now = m_clock.nowMs();
    Attitude a = m_vehicle.attitude(seconds(now));
    a.headingDeg = wrap360(sensedHeading(now) + degreesOf(m_declination) + degreesOf(m_azimuthOffset));
    a.pitchDeg += degreesOf(m_pitchOffset);
    a.rollDeg += degreesOf(m_rollOffset);
    return a;
}

ModuleState NavModule::state() const
{
    // Starts from the counters, then overlays the live values, the flash copy and the compensation
    // routine's state.
    ModuleState s = m_counters;
    s.declination = m_declination;
    s.azimuthOffset = m_azimuthOffset;
    s.rollOffset = m_rollOffset;
    s.pitchOffset = m_pitchOffset;
    s.orientIntervalMs = m_orientInterval;
    s.flash = m_flash;
    s.compensationState = static_cast<int>(m_compensation->state());
    s.compensationStatus = m_compensation->status();
    s.bins = m_compensation->bins();
    s.compensationProgress = m_compensation->progress();
    s.storedQuality = m_compensation->storedQuality();
    s.compensated = m_compensation->fitted();
    s.restarting = m_restartAt >= 0;
    s.framesRejected = m_reader.rejected();
    return s;
}

// --- requests ---------------------------------------------------------------

void NavModule::receive(const std::uint8_t* data, std::size_t size, Bytes& out)
{
    // One time is taken for the whole chunk, so every request in it is handled at the same moment.
    const std::int64_t now = m_clock.nowMs();
    // Bytes arriving before the first advance also power the module up, so DPOWER always precedes
    // any answer.
    if (!m_poweredUp)
        powerUp(now, out);
    for (std::size_t i = 0; i < size; ++i) {
        // feed() returns true only once a whole frame is in; state() reports the reader's own
        // count of rejected frames.
        if (!m_reader.feed(data[i]))
            continue;
        // A hung or restarting module hears nothing.
        if (m_config.faults.silent || m_restartAt >= 0) {
            ++m_counters.requestsIgnored;
            continue;
        }
        handle(m_reader.request(), now, out);
    }
}

void NavModule::handle(const Request& request, std::int64_t now, Bytes& out)
{
    const Bytes& p = request.payload;
    const PayloadReader in{p};
    // Every unusable request returns through ignore(), skipping the answered count at the end; any
    // case that reaches break is counted as answered, RESET included, though it sends nothing.
    auto ignore = [this] { ++m_counters.requestsIgnored; };
    switch (request.id) {
    case DVRSN:
        sendFrame(out, DVRSN, versionPayload());
        break;
    case RESET:
        // Quiet while it restarts; power-up sends DPOWER and loads the flash.
        m_compensation->abort();
        // A negative silence counts as 0, so the restart happens on the next advance.
        m_restartAt = now + std::max(0, m_config.resetSilenceMs);
        break;
    case DTEST:
        sendFrame(out, DTEST, PayloadWriter().u16(m_config.faults.selfTestBits).take());
        break;
    case DINICAL: {
        // A flag byte, then the azimuth, roll and pitch offsets as int16 at bytes 1, 3 and 5; each
        // set bit writes one of them, flags 0 only reads them, and the reply echoes the flags.
        if (p.size() != 7)
            return ignore();
        const std::uint8_t flags = in.u8(0);
        if (flags & 1)
            m_azimuthOffset = in.i16(1);
        if (flags & 2)
            m_rollOffset = in.i16(3);
        if (flags & 4)
            m_pitchOffset = in.i16(5);
        sendFrame(out, DINICAL, offsetsPayload(flags));
        break;
    }
    case DIMVAR:
        if (p.size() != 3)
            return ignore();
        // Flag 1 writes the declination; any other flag only reads it, and the reply echoes the
        // flag.
        if (in.u8(0) == 1)
            m_declination = in.i16(1);
        sendFrame(out, DIMVAR, declinationPayload(in.u8(0)));
        break;
    case DORRATE:
        if (p.size() != 2)
            return ignore();
        // 0xFFFF only asks for the interval. Any other value sets it and restarts the timer from
        // now, so 50 gives a first frame at now+50, and 0 stops the stream.
        if (in.u16(0) != 0xFFFF) {
            m_orientInterval = orientInterval(in.u16(0));
            m_nextOrient = now + m_orientInterval;
        }
        sendFrame(out, DORRATE, intervalPayload());
        break;
    case DSDFLT: {
        if (p.size() != 12)
            return ignore();
        // Flags, then declination, azimuth, pitch, roll and interval at bytes 2, 4, 6, 8 and 10,
        // the same order defaultsPayload answers in; bit 4 therefore selects roll at byte 8 and
        // bit 8 pitch at byte 6.
        const std::uint16_t flags = in.u16(0);
        std::uint8_t result = 1;
        // The flash fault fails only writes: flags 0 is a plain read and still answers result 1.
        if (flags != 0 && m_config.faults.flashFailure) {
            result = 0;
        } else {
            if (flags & 1)
                m_flash.declination = in.i16(2);
            if (flags & 2)
                m_flash.azimuthOffset = in.i16(4);
            if (flags & 4)
                m_flash.rollOffset = in.i16(8);
            if (flags & 8)
                m_flash.pitchOffset = in.i16(6);
            if (flags & 16)
                m_flash.orientIntervalMs = orientInterval(in.u16(10));
        }
        sendFrame(out, DSDFLT, defaultsPayload(result));
        break;
    }
    case DMCAL:
        if (p.size() != 1)
            return ignore();
        // 1 starts, 2 asks, 3 aborts and 4 reverts, each answered with a report; after an abort
        // the report is given the Abort state explicitly.
        switch (in.u8(0)) {
        case 1:
            m_compensation->start(now);
            sendFrame(out, DMCAL, m_compensation->report());
            break;
        case 2:
            sendFrame(out, DMCAL, m_compensation->report());
            break;
        case 3:
            m_compensation->abort();
            sendFrame(out, DMCAL, m_compensation->report(Compensation::State::Abort));
            break;
        case 4:
            m_compensation->revert();
            sendFrame(out, DMCAL, m_compensation->report());
            break;
        default:
            return ignore();
        }
        break;
    case DMCALP:
        // Only builds with the option report their compensation parameters.
        if (!(m_config.identity.options & kCompensationParametersOption))
            return ignore();
        sendFrame(out, DMCALP, compensationParameters());
        break;
    case DWMM:
        // Day, month, year since 2000, then latitude, longitude and altitude in metres as float at
        // bytes 3, 7 and 11, the offsets wmmAnswer reads.
        if (p.size() != 15)
            return ignore();
        sendFrame(out, DWMM, wmmAnswer(p));
        break;
    default:
        return ignore();
    }
    ++m_counters.requestsAnswered;
}

// --- output -----------------------------------------------------------------

void NavModule::sendFrame(Bytes& out, std::uint8_t id, const Bytes& payload)
{
    const Faults& f = m_config.faults;
    if (f.silent)
        return;
    ++m_frameCount;
    // m_frameCount counts every frame that gets past the silent check. With oversizeEvery 5,
    // frames 5, 10, 15 and so on are preceded by the junk; frame 45 gets a length of 81+5=86, and
    // lengths run from 81 to 120.
    if (f.oversizeEvery > 0 && m_frameCount % static_cast<std::uint64_t>(f.oversizeEvery) == 0) {
        // The start of a frame whose length byte no host accepts, and its
        // bytes, none of which can start a frame or a sentence.
        const int length = 81 + static_cast<int>(m_frameCount % 40);
        out.insert(out.end(), {13, 10, '~', DBUG, static_cast<std::uint8_t>(length)});
        for (int i = 0; i < length; ++i)
            out.push_back(static_cast<std::uint8_t>('@' + i % 32));
    }
    // Every N-th frame passes 1 instead of 0 to appendFrame. A frame can get both faults when the
    // counts meet, for instance frame 15 with N=3 and oversizeEvery 5.
    const bool badSum = f.badSumEvery > 0 && m_frameCount % static_cast<std::uint64_t>(f.badSumEvery) == 0;
    appendFrame(out, id, payload, badSum ? 1 : 0);
    // Only real frames are counted; the junk in front of an oversize frame is not.
    ++m_counters.framesSent;
}

void NavModule::sendSentence(Bytes& out, const std::string& body)
{
    if (m_config.faults.silent)
        return;
    appendSentence(out, body);
    ++m_counters.sentencesSent;
}

// Each DSTAT frame goes through sendFrame, so the fault counters advance once per burst frame.
void NavModule::burst(int count, Bytes& out)
{
    for (int i = 0; i < count; ++i)
        sendFrame(out, DSTAT, dataPayload(DSTAT, m_clock.nowMs()));
}

// Sends one message unasked and returns true, or returns false for an id it cannot send, RESET
// among them. Unlike handle, it sends DMCALP whatever the option bits, and DINICAL and DIMVAR with
// flag 0.
bool NavModule::emit(std::uint16_t id, Bytes& out)
{
    const std::int64_t now = m_clock.nowMs();
    switch (id) {
    case NMEA:
        sendSentence(out, headingSentence(now));
        return true;
    case DPOWER:
        sendFrame(out, DPOWER, PayloadWriter().text(m_config.powerText).take());
        return true;
    case DVRSN:
        sendFrame(out, DVRSN, versionPayload());
        return true;
    case DTEST:
        sendFrame(out, DTEST, PayloadWriter().u16(m_config.faults.selfTestBits).take());
        return true;
    case DINICAL:
        sendFrame(out, DINICAL, offsetsPayload(0));
        return true;
    case DIMVAR:
        sendFrame(out, DIMVAR, declinationPayload(0));
        return true;
    case DORRATE:
        sendFrame(out, DORRATE, intervalPayload());
        return true;
    case DSDFLT:
        sendFrame(out, DSDFLT, defaultsPayload(1));
        return true;
    case DMCAL:
        sendFrame(out, DMCAL, m_compensation->report());
        return true;
    case DMCALP:
        sendFrame(out, DMCALP, compensationParameters());
        return true;
    case DORIENT:
        sendFrame(out, DORIENT, orientationPayload(now));
        return true;
    case DWMM: {
        // The declination here and today, as a request from the host would give it.
        const Position pos = m_vehicle.position(seconds(now));
        const std::time_t t = std::chrono::system_clock::to_time_t(m_clock.wallNow());
        std::tm utc{};
        gmtime_r(&t, &utc);
        // tm_year counts from 1900, so tm_year-100 is years since 2000, the form wmmAnswer adds
        // 2000 back to.
        const Bytes request = PayloadWriter()
                                  .u8(static_cast<std::uint8_t>(utc.tm_mday))
                                  .u8(static_cast<std::uint8_t>(utc.tm_mon + 1))
                                  .u8(static_cast<std::uint8_t>(std::clamp(utc.tm_year - 100, 0, 255)))
                                  .f32(static_cast<float>(pos.latitudeDeg))
                                  .f32(static_cast<float>(pos.longitudeDeg))
                                  .f32(static_cast<float>(pos.altitudeM))
                                  .take();
        // As with a host request, a successful answer also replaces the live declination.
        sendFrame(out, DWMM, wmmAnswer(request));
        return true;
    }
    case DBAUD: case DSTAT: case DFCTRY: case DPED: case DINIP: case DINIA: case DZDR: case DPOSN:
    case DOBSR: case DGPSCT: case DGPVT: case DRAWD: case DCCTBL: case DSVCAL: case DRMC: case DBUG:
        sendFrame(out, static_cast<std::uint8_t>(id), dataPayload(id, now));
        return true;
    default:
        return false;
    }
}

// --- payloads ---------------------------------------------------------------

Bytes NavModule::versionPayload() const
{
    const Identity& id = m_config.identity;
    // 12 bytes: major, minor and options at 2 bytes each, the 4-byte serial, then one byte each
    // for the up and forward axes.
    return PayloadWriter()
        .i16(id.major)
        .i16(id.minor)
        .u16(id.options)
        .i32(id.serialNumber)
        .i8(id.upAxis)
        .i8(id.forwardAxis)
        .take();
}

Bytes NavModule::offsetsPayload(std::uint8_t flags) const
{
    // 7 bytes in the DINICAL request's layout, so the reply mirrors the request.
    return PayloadWriter().u8(flags).i16(m_azimuthOffset).i16(m_rollOffset).i16(m_pitchOffset).take();
}

Bytes NavModule::declinationPayload(std::uint8_t flag) const { return PayloadWriter().u8(flag).i16(m_declination).take(); }

Bytes NavModule::intervalPayload() const { return PayloadWriter().i16(m_orientInterval).take(); }

Bytes NavModule::defaultsPayload(std::uint8_t result) const
{
    // 12 bytes, like the request: result, a zero byte, then the flash values in request order.
    return PayloadWriter()
        .u8(result)
        .u8(0)
        .i16(m_flash.declination)
        .i16(m_flash.azimuthOffset)
        .i16(m_flash.pitchOffset)
        .i16(m_flash.rollOffset)
        .i16(m_flash.orientIntervalMs)
        .take();
}

// N: samples of the fit; A, B: the one-cycle deviation it found (hundredths
// of a degree, sine and cosine terms); C: its two-cycle term (none here);
// F0, F1: horizontal and vertical field (tens of nT); the declination and
// azimuth offset in force; RMS: what remains of the deviation (hundredths
// of a degree).
Bytes NavModule::compensationParameters() const
{
    const VehicleScript& s = m_vehicle.script();
    const bool fitted = m_compensation->fitted();
    const MagneticField field = fieldAt(m_vehicle.position(seconds(m_clock.nowMs())));
    // The part of the deviation still left: all of it before a fit, 12% after a fit of quality 88.
    const double left = fitted ? 1.0 - std::clamp(m_compensation->storedQuality(), 0, 100) / 100.0 : 1.0;
    // The RMS of a sinusoid over a full turn is its amplitude over √2. With 3,-2: hypot 3.606,
    // then 2.55, sent as 255; after a fit of quality 88, 0.306, sent as 31.
    const double rms = std::hypot(s.deviationSinDeg, s.deviationCosDeg) * left / std::sqrt(2.0);
    auto hundredths = [](double deg) { return static_cast<std::int16_t>(std::lround(deg * 100)); };
    return PayloadWriter()
        .i16(static_cast<std::int16_t>(m_compensation->samplesUsed()))
        .i16(fitted ? hundredths(s.deviationSinDeg) : 0)
        .i16(fitted ? hundredths(s.deviationCosDeg) : 0)
        .i16(0)
        .i16(static_cast<std::int16_t>(std::lround(field.horizontal() / 10)))
        .i16(static_cast<std::int16_t>(std::lround(field.down / 10)))
        .i16(m_declination)
        .i16(m_azimuthOffset)
        .i16(hundredths(rms))
        .take();
}

Bytes NavModule::wmmAnswer(const Bytes& request)
{
    const PayloadReader in{request};
    const int day = in.u8(0), month = in.u8(1), year = 2000 + in.u8(2);
    const double lat = in.f32(3), lon = in.f32(7), altitudeM = in.f32(11);
    // decimalYear may give NaN, which the checks below refuse as a bad date.
    const double when = decimalYear(year, month, day);
    std::string refusal;
    // The first failing check names the reason; a refusal carries result 0, the unchanged
    // declination and that text.
    if (!m_model || !m_model->loaded())
        refusal = "no model";
    else if (std::isnan(when))
        refusal = "bad date";
    else if (!m_model->covers(when))
        refusal = "date outside " + m_model->name();
    else if (!std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180)
        refusal = "bad position";
    else if (!std::isfinite(altitudeM) || altitudeM < -1000 || altitudeM > 850000)
        refusal = "bad altitude";
    if (!refusal.empty())
        return PayloadWriter().u8(0).i16(m_declination).text(refusal).take();
    // The model takes altitude in kilometres: 260 m is passed as 0.26.
    const MagneticField field = m_model->evaluate({lat, lon, altitudeM / 1000.0}, when);
    // Only the live declination changes, not the flash copy, so a reset brings back the stored
    // value.
    m_declination = signedCounts(field.declinationDeg());
    return PayloadWriter().u8(1).i16(m_declination).text(m_model->name()).take();
}

MagneticField NavModule::fieldAt(const Position& p) const
{
    if (m_model && m_model->loaded()) {
        const std::time_t t = std::chrono::system_clock::to_time_t(m_clock.wallNow());
        std::tm utc{};
        gmtime_r(&t, &utc);
        double year = decimalYear(utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday);
        // Clamped into the model's span, so a wall clock outside it still evaluates at the nearest
        // end.
        year = std::clamp(year, m_model->epoch(), m_model->epoch() + MagneticModel::kLifeYears);
        return m_model->evaluate({p.latitudeDeg, p.longitudeDeg, p.altitudeM / 1000.0}, year);
    }
    MagneticField typical;  // a mid-northern-latitude field
    typical.north = 18000;
    typical.down = 50000;
    return typical;
}

Bytes NavModule::orientationPayload(std::int64_t now) const
{
    const Attitude a = m_vehicle.attitude(seconds(now));
    // The sum may leave 0..360; headingCounts wraps it.
    const double azimuth = sensedHeading(now) + degreesOf(m_declination) + degreesOf(m_azimuthOffset);
    PayloadWriter w;
    w.i16(signedCounts(a.rollDeg + degreesOf(m_rollOffset)))
        .i16(signedCounts(a.pitchDeg + degreesOf(m_pitchOffset)))
        .u16(headingCounts(azimuth));
    // Six more int16 values: accelerometer in thousandths of the unit Vehicle::accelerometer
    // returns, and magnetometer in units of 100 nT, so 50000 nT is sent as 500.
    if (m_config.orientRaw) {
        const MagneticField f = fieldAt(m_vehicle.position(seconds(now)));
        const Vector3 acc = Vehicle::accelerometer(a);
        const Vector3 mag = Vehicle::magnetometer(a, f.horizontal(), f.down);
        auto milli = [](double g) { return static_cast<std::int16_t>(std::lround(g * 1000)); };
        auto milliGauss = [](double nT) { return static_cast<std::int16_t>(std::lround(nT / 100)); };
        w.i16(milli(acc.x)).i16(milli(acc.y)).i16(milli(acc.z));
        w.i16(milliGauss(mag.x)).i16(milliGauss(mag.y)).i16(milliGauss(mag.z));
    }
    return w.take();
}

std::string NavModule::headingSentence(std::int64_t now)
{
    // Magnetic heading with the declination as variation, then the true
    // heading, taking turns.
    const double magnetic = wrap360(sensedHeading(now) + degreesOf(m_azimuthOffset));
    const double declination = degreesOf(m_declination);
    char body[64];
    // An even count sends HDG and an odd one HDT, so the two alternate from the first sentence on.
    if (m_sentenceCount++ % 2 == 0)
        std::snprintf(body, sizeof body, "HCHDG,%.1f,,,%.1f,%c", magnetic, std::abs(declination),
                      declination < 0 ? 'W' : 'E');
    else
        std::snprintf(body, sizeof body, "HCHDT,%.1f,T", wrap360(magnetic + declination));
    return body;
}

Bytes NavModule::dataPayload(std::uint16_t id, std::int64_t now)
{
    // One time value feeds attitude, position and heading, so every field of one message agrees.
    const double t = seconds(now);
    const Attitude a = m_vehicle.attitude(t);
    const Position pos = m_vehicle.position(t);
    const VehicleScript& s = m_vehicle.script();
    const double azimuth = sensedHeading(now) + degreesOf(m_declination) + degreesOf(m_azimuthOffset);
    const auto lat = static_cast<float>(pos.latitudeDeg);
    const auto lon = static_cast<float>(pos.longitudeDeg);
    const auto altitude = static_cast<std::int16_t>(std::lround(pos.altitudeM));
    const auto temperature = static_cast<std::int16_t>(std::lround(s.temperatureC * 10));
    const std::time_t wall = std::chrono::system_clock::to_time_t(m_clock.wallNow());
    std::tm utc{};
    gmtime_r(&wall, &utc);
    // 13:05:09 UTC gives 47109.
    const std::int32_t secondOfDay = utc.tm_hour * 3600 + utc.tm_min * 60 + utc.tm_sec;
    PayloadWriter w;
    switch (id) {
    case DGPVT:  // fix, position, EPE, HDOP, satellites, altitude, UTC
        // The quality figures are fixed; only position, altitude and time follow the vehicle.
        w.u8(2).f32(lat).f32(lon).i16(3).i16(9).i16(9).i16(altitude).i32(secondOfDay);
        break;
    case DRMC: {  // course over ground is the true heading
        // The course uses the vehicle's true heading plus the model's declination at the position,
        // not the sensed heading or the live declination, so deviation and offsets leave it
        // untouched.
        const double realDeclination = fieldAt(pos).declinationDeg();
        w.i32(secondOfDay).u8('A').f32(lat).f32(lon).i16(3).f32(static_cast<float>(s.speedMps));
        w.u16(headingCounts(a.headingDeg + realDeclination));
        w.u8(static_cast<std::uint8_t>(utc.tm_mday)).u8(static_cast<std::uint8_t>(utc.tm_mon + 1));
        // Two-digit year.
        w.u8(static_cast<std::uint8_t>(utc.tm_year % 100));
        break;
    }
    case DPOSN:
        // North and east offsets go out in millimetres, and the step count wraps at 65536: 150 m
        // gives 200 steps.
        w.u8(1)
            .i32(static_cast<std::int32_t>(std::lround(pos.northM * 1000)))
            .i32(static_cast<std::int32_t>(std::lround(pos.eastM * 1000)))
            .f32(lat)
            .f32(lon)
            .i16(altitude)
            .u16(headingCounts(azimuth))
            .i16(3)
            .u16(static_cast<std::uint16_t>(static_cast<long>(pos.distanceM / kStepLengthM) & 0xFFFF));
        break;
    case DSTAT:
        // Temperature in tenths: 21.5 gives 215.
        w.i16(temperature).u16(headingCounts(azimuth)).i16(altitude);
        break;
    case DRAWD: {
        const MagneticField f = fieldAt(pos);
        const Vector3 acc = Vehicle::accelerometer(a);
        const Vector3 mag = Vehicle::magnetometer(a, f.horizontal(), f.down);
        auto milli = [](double g) { return static_cast<std::int16_t>(std::lround(g * 1000)); };
        auto milliGauss = [](double nT) { return static_cast<std::int16_t>(std::lround(nT / 100)); };
        w.i16(milli(acc.x)).i16(milli(acc.y)).i16(milli(acc.z));
        for (int i = 0; i < 6; ++i)
            w.i16(0);  // reserved
        w.i16(milliGauss(mag.x)).i16(milliGauss(mag.y)).i16(milliGauss(mag.z));
        for (int i = 0; i < 6; ++i)
            w.i16(0);
        w.i16(temperature).i16(altitude).u16(headingCounts(azimuth));
        break;
    }
    case DPED:
        // Walking is reported only above 0.3 m/s.
        w.u8(s.speedMps > 0.3 ? 1 : 0).u8(0);
        break;
    case DBUG:
        w.u8(1).u8('A').f32(static_cast<float>(wrap360(azimuth))).f32(static_cast<float>(a.pitchDeg));
        w.f32(static_cast<float>(a.rollDeg)).f32(static_cast<float>(s.temperatureC));
        break;
    case DBAUD:
        // The configured rate, or with --baud 0 the rate in m_lineBaud; 255 when neither is a
        // listed rate.
        w.u8(static_cast<std::uint8_t>(baudIndex(m_config.baud ? m_config.baud : m_lineBaud)));
        break;
    case DFCTRY:
        w.u8(0);
        break;
    case DCCTBL:  // one page of the compensation table
        w.u8(1).u8(0);
        // 3, 19, 35 and so on up to 243.
        for (int i = 0; i < 16; ++i)
            w.u8(static_cast<std::uint8_t>(i * 16 + 3));
        break;
    case DOBSR:
        // Increments before each write and is cut to one byte, so the 256th observation reads 0.
        w.u8(static_cast<std::uint8_t>(++m_observations)).f32(lat).f32(lon).i16(3).i16(altitude).i16(2);
        break;
    case DGPSCT:
        w.u8(1).u8(0).u8(1).u8(100).text("GPS 3.10");
        break;
    case DSVCAL:
        w.u8(m_config.faults.flashFailure ? 0 : 1);
        break;
    case DINIP:
        w.u8(0).f32(lat).f32(lon);
        break;
    case DINIA:
        w.u8(0).i16(altitude);
        break;
    case DZDR:
    default:
        break;
    }
    return w.take();
}

// --- names ------------------------------------------------------------------

namespace {
struct NamedId {
    const char* name;
    std::uint16_t id;
};
// Both lookups below go through this table, so only ids listed here can be named on the command
// line or printed by name.
constexpr NamedId kNames[] = {
    {"NMEA", NMEA},     {"RESET", RESET},   {"DPOWER", DPOWER}, {"DBAUD", DBAUD},     {"DTEST", DTEST},
    {"DSTAT", DSTAT},   {"DFCTRY", DFCTRY}, {"DPED", DPED},     {"DINICAL", DINICAL}, {"DINIP", DINIP},
    {"DINIA", DINIA},   {"DIMVAR", DIMVAR}, {"DWMM", DWMM},     {"DZDR", DZDR},       {"DPOSN", DPOSN},
    {"DOBSR", DOBSR},   {"DGPSCT", DGPSCT}, {"DGPVT", DGPVT},   {"DRAWD", DRAWD},     {"DCCTBL", DCCTBL},
    {"DSDFLT", DSDFLT}, {"DMCALP", DMCALP}, {"DSVCAL", DSVCAL}, {"DORIENT", DORIENT}, {"DRMC", DRMC},
    {"DMCAL", DMCAL},   {"DBUG", DBUG},     {"DORRATE", DORRATE}, {"DVRSN", DVRSN},
};

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

std::uint16_t messageIdByName(const std::string& name)
{
    const std::string wanted = upper(name);
    // "rmc" becomes "RMC" and matches DRMC with the D added; "nmea" and "reset" match as they
    // stand; 0 means no match, and no entry uses it.
    for (const NamedId& n : kNames)
        if (wanted == n.name || (wanted.size() + 1 == std::string(n.name).size() && "D" + wanted == n.name))
            return n.id;
    return 0;
}

// nullptr for an id not in the table; command() calls it only after emit has succeeded.
const char* messageNameById(std::uint16_t id)
{
    for (const NamedId& n : kNames)
        if (n.id == id)
            return n.name;
    return nullptr;
}

}  // namespace nav_sim
