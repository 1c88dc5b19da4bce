/*
 * Simulates the compass behind a serial line: CompassDevice forwards to an Impl that holds the
 * working memory, a stored copy, the status byte, timers, queued answers and the physical set-up.
 * receive assembles incoming bytes into lines and turns each line into a queued answer. poll then
 * runs measurement ticks, periodic sentences and due answers in time order up to the clock's
 * present and returns the text produced. A restart silences the unit for a configured span, after
 * which the working memory is reloaded from the stored copy or from factory defaults. Sensor noise
 * and line faults draw from two random generators seeded from the same seed.
 */
#include "tarsel_sim/device.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <optional>
#include <random>
#include <utility>

#include "command.h"
#include "faults.h"
#include "line.h"
#include "nmea.h"
#include "numbers.h"
#include "physics.h"
#include "rates.h"
#include "signal_chain.h"

namespace tarsel_sim {

namespace {

// After its last sample the compass needs a moment before it answers.
constexpr double kSampleSettleMs = 20.0;
// The control byte whose bits act at once and are never stored.
constexpr int kControlByte = 0x033;
// Bit 2 of the control byte restarts the filters at the next measurement; bit 6 restarts the unit
// once the write's reply has gone out.
constexpr std::uint8_t kResetFiltersBit = 1u << 2;
constexpr std::uint8_t kForceResetBit = 1u << 6;

// Maps the exact query bodies to a sentence type. ASCII has no query, and any other text, extra
// fields included, gives nullopt.
std::optional<SentenceType> queriedType(std::string_view body)
{
    if (body == "$KVXCQ,HDG")
        return SentenceType::HDG;
    if (body == "$KVXCQ,HDT")
        return SentenceType::HDT;
    if (body == "$KVXCQ,XDR")
        return SentenceType::XDR;
    if (body == "$ZIZU,HPR")
        return SentenceType::HPR;
    if (body == "$ZIZU,CCD")
        return SentenceType::CCD;
    if (body == "$ZIZU,RCD")
        return SentenceType::RCD;
    return std::nullopt;
}

// Exactly two hex digits must follow the '*' and equal the checksum of everything before it; one
// digit or an extra trailing character fails.
bool checksumMatches(std::string_view line, std::size_t star)
{
    const std::string_view hex = line.substr(star + 1);
    if (hex.size() != 2)
        return false;
    const auto value = parseInteger(hex, false);
    return value && *value == checksum(line.substr(0, star));
}

// Zero, negative or NaN sigma gives exactly 0 without drawing from the generator, so disabled
// noise does not advance the random sequence.
double gaussian(std::mt19937& rng, double sigma)
{
    if (!(sigma > 0))
        return 0;
    return std::normal_distribution<double>(0.0, sigma)(rng);
}

// e.g. BadData gives "#!17".
std::string refusal(CommandError e) { return "#!1" + std::string(1, static_cast<char>('0' + static_cast<int>(e))); }

}  // namespace

struct CompassDevice::Impl {
    // An answer waiting for its time.
    struct Pending {
        // Text is sent as is; StatusReply and Version take the status byte when sent; Data sends
        // the latest reading; SampledData senses fresh samples when sent.
        enum class Kind { Text, StatusReply, Version, Data, SampledData };
        double due = 0;
        Kind kind = Kind::Text;
        std::string body;  // Text: whole reply; StatusReply: reply before the status digits
        SentenceType type = SentenceType::HDG;
        // SampledData only: when sampling begins, how many samples are skipped, and how many are
        // averaged.
        double sampleStart = 0;
        int ignore = 0;
        int count = 1;
        // Set for a write that requested a forced reset: the unit restarts once this answer is
        // out.
        bool restartAfter = false;
    };

    // The fault generator's seed differs from the sensor generator's by a fixed XOR, as in
    // setSeed; the motion script's clock starts at construction.
    Impl(const platform::Clock& c, DeviceConfig cfg)
        : clock(c), config(std::move(cfg)), rng(config.seed), faultRng(config.seed ^ 0x9E3779B9u)
    {
        motionStartMs = now();
    }

    double now() const { return static_cast<double>(clock.nowMs()); }

    bool running() const
    {
        // Measuring is on when run/stop or calibration mode is set, but never during a restart
        // silence.
        return !restartUntil && (ram.rawValue(ID_fRunStop) == 1 || ram.rawValue(ID_fCalibrateMode) == 1);
    }

    // Timers and rates as the settings now say.
    void applyMode(double t)
    {
        // Does nothing while restarting; finishRestart calls it again once the silence ends.
        if (restartUntil)
            return;
        const bool calibrating = ram.rawValue(ID_fCalibrateMode) == 1;
        // Starting the tick resets the filters and forgets the last reading, so the first output
        // waits for a fresh measurement.
        if (running() && !tick.running()) {
            tick.start(t, kMeasurementPeriodMs);
            chain.resetFilters();
            haveLatest = false;
        } else if (!running()) {
            tick.stop();
        }
        for (int i = 0; i < kSentenceTypeCount; ++i) {
            const auto type = static_cast<SentenceType>(i);
            int index = 0;
            // Calibration mode sends only CCD sentences, at rate index 14, whatever the rate
            // parameters say; when stopped, every type gets index 0.
            if (running())
                index = calibrating ? (type == SentenceType::CCD ? 14 : 0) : ram.rawValue(rateParameter(type));
            scheduler.setRate(type, index, t);
        }
    }

    void beginRestart(double t, ResetCause cause)
    {
        // Drops everything in flight: the tick, periodic outputs, queued answers, partial input
        // and the sampling backlog. The status byte is kept.
        restartUntil = t + config.restartSilenceMs;
        restartCause = cause;
        tick.stop();
        scheduler.stopAll();
        pending.clear();
        assembler.clear();
        sampleBusyUntil = 0;
    }

    void finishRestart(double t, std::optional<ResetCause> cause)
    {
        restartUntil.reset();
        bool romDefaults = eeprom.rawValue(ID_fUseROMdefaults) == 1;
        // A simulated read failure flags the EEPROM error and forces factory defaults; in that
        // case the use-ROM-defaults flag is not set again in working memory.
        if (faults.eepromReadError) {
            status |= kStatusEepromError;
            romDefaults = true;
        }
        // With ROM defaults, working memory starts from factory values with the flag set again so
        // that it still reads 1; otherwise it is a copy of the stored memory.
        if (romDefaults) {
            const bool keepFlag = !faults.eepromReadError;
            ram = CompassMemory();
            if (keepFlag)
                ram.setRawValue(ID_fUseROMdefaults, 1);
        } else {
            ram = eeprom;
        }
        // An invalid baud index falls back to 19200.
        const int baudRate = baudForIndex(ram.rawValue(ID_cBaudIndex));
        baud = baudRate ? baudRate : 19200;
        if (cause)
            status |= *cause == ResetCause::PowerOn ? kStatusPowerOnReset : kStatusTimerReset;
        // A new signal chain, so no filter state survives the restart.
        chain = SignalChain();
        haveLatest = false;
        applyMode(t);
    }

    RawSample senseAt(double t)
    {
        SensorNoise n;
        // Noise is drawn in a fixed order, three magnetometer axes and then two tilt axes, so a
        // given seed reproduces the same readings; the attitude is the motion script's value at
        // the seconds since setMotion.
        n.mag = {gaussian(rng, noise.magCounts), gaussian(rng, noise.magCounts), gaussian(rng, noise.magCounts)};
        n.tiltA = gaussian(rng, noise.tiltDegrees);
        n.tiltB = gaussian(rng, noise.tiltDegrees);
        return sense(motion.at((t - motionStartMs) / 1000.0), field, unit, n);
    }

    void measureAt(double t)
    {
        // A pending filter-reset request is consumed here, at the next measurement, and its bit is
        // cleared.
        if (ram.byte(kControlByte) & kResetFiltersBit) {
            chain.resetFilters();
            ram.setByte(kControlByte, static_cast<std::uint8_t>(ram.byte(kControlByte) & ~kResetFiltersBit));
        }
        latest = chain.measure(senseAt(t), ram);
        haveLatest = true;
    }

    void emitFramed(const std::string& body)
    {
        // Each framed line takes the next line number, and the fault plan for that number decides
        // its checksum, terminator, trailing junk and extra unknown sentence.
        const LineFaultPlan plan = planFor(faults, ++lineNumber);
        out += framedWithFaults(body, plan);
        if (plan.garbageAfter)
            out += junkBytes(faultRng);
        if (plan.unknownAfter) {
            // The extra sentence carries the latest heading in ASCII form, or an empty field when
            // the heading is invalid; it does not advance the line count.
            const std::string heading = latest.headingValid ? sentenceBody(SentenceType::ASCII, latest, {}) : "";
            out += frame("$HCHDM," + heading + ",M");
        }
    }

    void emitSentence(SentenceType type, const Reading& reading)
    {
        ++sentCount[static_cast<std::size_t>(type)];
        const std::string body = sentenceBody(type, reading, OutputStyle::from(ram));
        // The ASCII output is sent bare with CR only and without a line number, so line faults
        // never touch it.
        if (type == SentenceType::ASCII)
            out += body + "\r";
        else
            emitFramed(body);
    }

    // A reply that carries the status byte reports it, and it starts over.
    std::uint8_t takeStatus() { return std::exchange(status, std::uint8_t {0}); }

    void schedule(Pending p)
    {
        // Adds the fault delay, then inserts after every answer due at the same or an earlier
        // time, keeping the queue sorted and equal times first in, first out.
        p.due += faults.replyDelayMs;
        const auto at = std::upper_bound(pending.begin(), pending.end(), p.due,
                                         [](double due, const Pending& q) { return due < q.due; });
        pending.insert(at, std::move(p));
    }

    void process(const Pending& p, double t)
    {
        switch (p.kind) {
        case Pending::Kind::Text:
            emitFramed(p.body);
            break;
        case Pending::Kind::StatusReply:
            // The status digits are read, and cleared, when the reply goes out, not when the
            // command arrived.
            emitFramed(p.body + formatInteger(takeStatus(), false, 2));
            break;
        case Pending::Kind::Version:
            emitFramed(versionBody(config.identity, takeStatus()));
            break;
        case Pending::Kind::Data:
            // A Data answer that comes before any measurement forces one now.
            if (!haveLatest)
                measureAt(t);
            emitSentence(p.type, latest);
            break;
        case Pending::Kind::SampledData: {
            std::vector<RawSample> samples;
            for (int k = 0; k < p.count; ++k)
                samples.push_back(senseAt(p.sampleStart + (p.ignore + k + 1) * kMeasurementPeriodMs));
            emitSentence(p.type, SignalChain::average(samples, ram));
            break;
        }
        }
        // The restart follows the reply, so the host receives the write acknowledgement first.
        if (p.restartAfter)
            beginRestart(t, ResetCause::Timer);
    }

    void storeCell(int address)
    {
        // The control byte stays in working memory only; a word's second byte is copied along with
        // its first.
        if (address == kControlByte)
            return;
        eeprom.setByte(address, ram.byte(address));
        if (CompassMemory::cellKind(address) == CellKind::Word)
            eeprom.setByte(address + 1, ram.byte(address + 1));
    }

    void handleSentence(std::string_view body, double t)
    {
        const auto type = queriedType(body);
        // An unknown query body only sets a status bit and gets no answer.
        if (!type) {
            status |= kStatusUnknownSentence;
            return;
        }
        Pending p;
        p.type = *type;
        // While measuring, the answer is due at once and uses the latest reading.
        if (running()) {
            p.kind = Pending::Kind::Data;
            p.due = t;
        } else {
            p.kind = Pending::Kind::SampledData;
            // When stopped, queries sample one after another: each starts no earlier than the
            // previous one's end and takes (ignore + count) periods plus the settle time. With
            // ignore 1, count 4 and period P, due = start + 5P + 20 ms; a count of 0 is treated as
            // 1.
            p.sampleStart = std::max(t, sampleBusyUntil);
            p.ignore = ram.rawValue(ID_cSampleIgnoreCount);
            p.count = std::max(1, ram.rawValue(ID_cSampleModeCount));
            p.due = p.sampleStart + (p.ignore + p.count) * kMeasurementPeriodMs + kSampleSettleMs;
            sampleBusyUntil = p.due;
        }
        schedule(std::move(p));
    }

    void handleCommand(std::string_view body, double t)
    {
        const ParsedCommand parsed = parseCommand(body);
        const Command& c = parsed.command;
        Pending p;
        p.due = t;
        // When parsing failed, the command's kind is not reliable, so a write is recognised by an
        // '=' in the body.
        const bool write = parsed.error == CommandError::None ? c.kind == Command::Kind::Write
                                                                : body.find('=') != std::string_view::npos;
        CommandError error = parsed.error;
        // A forced error digit overrides both success and any parse error for every command,
        // version queries included.
        if (faults.errorDigit >= 1 && faults.errorDigit <= 8)
            error = static_cast<CommandError>(faults.errorDigit);

        if (error != CommandError::None) {
            // Refused writes carry the status byte; refused queries do not.
            p.kind = write ? Pending::Kind::StatusReply : Pending::Kind::Text;
            p.body = refusal(error);
        } else if (c.kind == Command::Kind::Version) {
            p.kind = Pending::Kind::Version;
        } else if (c.kind == Command::Kind::Query) {
            const CommandOutcome o = runQuery(c, ram);
            p.kind = Pending::Kind::Text;
            // Query refusals from checkCell are plain text without the status digits.
            p.body = o.error == CommandError::None ? o.reply : refusal(o.error);
        } else {
            const CommandOutcome o = runWrite(c, ram, protectedRows);
            p.kind = Pending::Kind::StatusReply;
            p.body = o.error == CommandError::None ? "#!00" : refusal(o.error);
            if (o.error == CommandError::None) {
                // An accepted write is stored at once, so it survives a restart.
                storeCell(c.address);
                if (c.address == kControlByte) {
                    const std::uint8_t control = ram.byte(kControlByte);
                    // The force-reset bit is cleared from working memory right away, and the
                    // restart itself waits until this reply is processed.
                    if (control & kForceResetBit) {
                        p.restartAfter = true;
                        ram.setByte(kControlByte, static_cast<std::uint8_t>(control & ~kForceResetBit));
                    }
                    // Without measurements there is no filter to restart.
                    if ((control & kResetFiltersBit) && !running())
                        ram.setByte(kControlByte, static_cast<std::uint8_t>(ram.byte(kControlByte) & ~kResetFiltersBit));
                }
                // Timers and rates are recomputed after every accepted write, since the write may
                // have changed run mode or a rate index.
                applyMode(t);
            }
        }
        schedule(std::move(p));
    }

    void handleLine(const std::string& line, double t)
    {
        const std::size_t star = line.find('*');
        // A line with a wrong checksum is dropped and only sets the checksum status bit; a line
        // without '*' is accepted unchecked.
        if (star != std::string::npos && !checksumMatches(line, star)) {
            status |= kStatusChecksumError;
            return;
        }
        // Checksum errors are still recorded while replies are switched off.
        if (faults.noReplies)
            return;
        const std::string_view body = std::string_view(line).substr(0, star);
        // Lines that start with '#' are commands; every other line is a sentence query.
        if (body[0] == '#')
            handleCommand(body.substr(1), t);
        else
            handleSentence(body, t);
    }

    double nextEvent() const
    {
        // During a restart the only event is its end.
        if (restartUntil)
            return *restartUntil;
        double next = std::min(tick.due(), scheduler.nextDue());
        if (!pending.empty())
            next = std::min(next, pending.front().due);
        return next;
    }

    const platform::Clock& clock;
    DeviceConfig config;
    CompassMemory ram;
    CompassMemory eeprom;
    ProtectedRows protectedRows;
    std::uint8_t status = 0;
    int baud = 19200;

    std::optional<double> restartUntil;
    ResetCause restartCause = ResetCause::PowerOn;

    PeriodicTimer tick;
    OutputScheduler scheduler;
    std::deque<Pending> pending;
    double sampleBusyUntil = 0;
    SignalChain chain;
    Reading latest;
    bool haveLatest = false;

    MotionScript motion;
    double motionStartMs = 0;
    EarthField field;
    UnitMagnetics unit;
    NoiseLevels noise;
    std::mt19937 rng;
    std::mt19937 faultRng;
    Faults faults;
    std::uint64_t lineNumber = 0;
    std::array<std::uint64_t, kSentenceTypeCount> sentCount {};

    LineAssembler assembler;
    std::string out;
    std::vector<std::string> received;
};

CompassDevice::CompassDevice(const platform::Clock& clock, DeviceConfig config)
    : m(std::make_unique<Impl>(clock, std::move(config)))
{
    // The stored memory starts as a copy of the factory-default working memory.
    m->eeprom = m->ram;
}

CompassDevice::~CompassDevice() = default;

void CompassDevice::powerOn()
{
    m->beginRestart(m->now(), ResetCause::PowerOn);
    // The status is cleared between the two steps, so afterwards only the power-on bit (when
    // configured) or an EEPROM error can be set; finishRestart follows at once, so power-on has no
    // silence.
    m->status = 0;
    m->finishRestart(m->now(), m->config.reportPowerOn ? std::optional<ResetCause>(ResetCause::PowerOn) : std::nullopt);
}

// Only begins the restart; poll completes it once the silence has passed.
void CompassDevice::restart(ResetCause cause) { m->beginRestart(m->now(), cause); }

bool CompassDevice::restarting() const { return m->restartUntil.has_value(); }

void CompassDevice::receive(std::string_view bytes)
{
    // Bytes arriving during a restart are discarded, not buffered.
    if (m->restartUntil)
        return;
    std::vector<std::string> lines;
    if (m->assembler.feed(bytes, lines))
        m->status |= kStatusBufferOverrun;
    const double t = m->now();
    for (const std::string& line : lines) {
        // Every assembled line is recorded for takeReceivedLines, including those later dropped
        // for a bad checksum.
        m->received.push_back(line);
        if (!m->restartUntil)
            m->handleLine(line, t);
    }
}

std::string CompassDevice::poll()
{
    const double t = m->now();
    // Events in time order, so that a late poll still sends what a punctual one would have.
    for (int guard = 0; guard < 100000; ++guard) {
        // A restart whose silence ended before now is finished at its end time, so later events
        // are timed from that moment.
        if (m->restartUntil) {
            if (*m->restartUntil > t)
                break;
            const double at = *m->restartUntil;
            m->finishRestart(at, m->restartCause);
            continue;
        }
        const double tickDue = m->tick.due();
        const double sentenceDue = m->scheduler.nextDue();
        const double pendingDue = m->pending.empty() ? OutputScheduler::kNever : m->pending.front().due;
        const double next = std::min({tickDue, sentenceDue, pendingDue});
        if (next > t)
            break;
        // On equal times the tick runs first, then a queued answer, then a periodic sentence, so a
        // sentence due at a tick carries that tick's measurement.
        if (next == tickDue) {
            // The timer advances against the present time, while the measurement is taken at its
            // due time.
            m->tick.take(t);
            m->measureAt(next);
        } else if (next == pendingDue) {
            const Impl::Pending p = m->pending.front();
            m->pending.pop_front();
            m->process(p, next);
        } else if (const auto type = m->scheduler.takeDue(t)) {
            if (!m->haveLatest)
                m->measureAt(next);
            m->emitSentence(*type, m->latest);
        }
    }
    // Returns everything produced since the last poll and leaves the output empty.
    return std::exchange(m->out, std::string());
}

std::int64_t CompassDevice::nextEventMs() const
{
    const double next = m->nextEvent();
    if (next == OutputScheduler::kNever)
        return std::numeric_limits<std::int64_t>::max();
    // Rounded up to whole milliseconds, so a poll at that time finds the event due; kNever maps to
    // the largest int64.
    return static_cast<std::int64_t>(std::ceil(next));
}

int CompassDevice::lineBaud() const { return m->baud; }
void CompassDevice::noteFramingError() { m->status |= kStatusFramingError; }
// Only the six low bits can be raised here; the two reset bits come from restarts.
void CompassDevice::raiseAlert(std::uint8_t bits) { m->status |= static_cast<std::uint8_t>(bits & 0x3F); }
std::uint8_t CompassDevice::pendingStatus() const { return m->status; }

std::vector<std::string> CompassDevice::takeReceivedLines() { return std::exchange(m->received, {}); }

void CompassDevice::setMotion(const MotionScript& motion)
{
    m->motion = motion;
    // The script's time restarts at zero now.
    m->motionStartMs = m->now();
}
const MotionScript& CompassDevice::motion() const { return m->motion; }
Attitude CompassDevice::attitudeNow() const { return m->motion.at((m->now() - m->motionStartMs) / 1000.0); }
void CompassDevice::setEarthField(const EarthField& field) { m->field = field; }
const EarthField& CompassDevice::earthField() const { return m->field; }
void CompassDevice::setUnitMagnetics(const UnitMagnetics& unit) { m->unit = unit; }
const UnitMagnetics& CompassDevice::unitMagnetics() const { return m->unit; }
void CompassDevice::setNoise(const NoiseLevels& noise) { m->noise = noise; }
const NoiseLevels& CompassDevice::noise() const { return m->noise; }

void CompassDevice::setSeed(std::uint32_t seed)
{
    m->rng.seed(seed);
    m->faultRng.seed(seed ^ 0x9E3779B9u);
}

void CompassDevice::setFaults(const Faults& faults) { m->faults = faults; }
const Faults& CompassDevice::faults() const { return m->faults; }
void CompassDevice::setIdentity(const Identity& identity) { m->config.identity = identity; }
const Identity& CompassDevice::identity() const { return m->config.identity; }
const CompassMemory& CompassDevice::memory() const { return m->ram; }
const CompassMemory& CompassDevice::storedMemory() const { return m->eeprom; }

int CompassDevice::parameter(int id) const
{
    const ParamRow* row = findParam(id);
    if (!row)
        return 0;
    const int raw = m->ram.rawValue(id);
    // Unknown IDs read as 0; angle rows read in tenths of a degree when the memory selects
    // degrees, otherwise in raw mils.
    return row->isAngle() && m->ram.rawValue(ID_fAnglesInDegrees) == 1 ? milsToTenths(raw) : raw;
}

void CompassDevice::setParameter(int id, int value)
{
    const ParamRow* row = findParam(id);
    if (!row)
        return;
    // Unlike a '#' write, this skips range and protection checks, then stores the cell at once and
    // reapplies the mode; unknown IDs are ignored.
    const int raw = row->isAngle() && m->ram.rawValue(ID_fAnglesInDegrees) == 1 ? tenthsToMils(value) : value;
    m->ram.setRawValue(id, raw);
    m->storeCell(row->address);
    m->applyMode(m->now());
}

void CompassDevice::setProtectedRows(const ProtectedRows& rows) { m->protectedRows = rows; }
const ProtectedRows& CompassDevice::protectedRows() const { return m->protectedRows; }
const Reading& CompassDevice::lastReading() const { return m->latest; }
std::uint64_t CompassDevice::sentCount(SentenceType type) const { return m->sentCount[static_cast<std::size_t>(type)]; }

}  // namespace tarsel_sim
