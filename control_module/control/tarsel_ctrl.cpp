/*
 * Implements the control's members on the host's thread, on top of at most one CCompassIo session.
 * The session opens once both CommPort and CommBaud have been set; requests go through guarded(),
 * which checks the I/O object and its thread before the body runs. Notifications posted for this
 * control come back through onNotify() and fire the host's events. Averaging runs are delegated to
 * m_averager and calibration to one CCalEngine. Busy and InEngine count nested calls, so a Release
 * or a session change made while a host handler or the engine is still on the stack is deferred
 * until that depth returns to zero; exceptions never leave a member.
 */
#include "tarsel_ctrl.h"

#include <array>
#include <initializer_list>
#include <utility>

#include "io_codes.h"
#include "param_table.h"

namespace tarsel {

namespace {

// What a member answers when something inside it threw (out of memory, no
// thread could be started): the request did not complete.
constexpr int kInternalFailure = TUNE_EVENT_ERR;

// The log of ended sessions that waits for the next GetCommLog stays bounded.
constexpr std::size_t kEndedSessionsLimit = 64 * 1024;

// Runs the body and turns any exception into kInternalFailure, so noexcept members never terminate
// on a throw.
template <typename F>
int noThrow(F&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        return kInternalFailure;
    }
}

// Result codes travel as int and are narrowed to 16 bits before becoming the enum the interface
// returns.
eNmeaResult asResult(int r) { return static_cast<eNmeaResult>(static_cast<std::int16_t>(r)); }

bool validType(int type) { return type >= 0 && type < kNmeaTypeCount; }

// A data query delivers the latest values unless the caller's wait ran out.
bool delivered(int r) { return r != TUNE_EVENT_ERR; }

// Hands a value to the caller's out-parameter; a null one is a value the
// caller does not want.
template <typename T>
void give(T* out, T value)
{
    if (out)
        *out = std::move(value);
}

// A sentence's values to their out-parameters, each beside its own.
void give(std::initializer_list<std::pair<std::int16_t*, std::int16_t>> outs)
{
    // Each pair is one out-parameter and its value; null pointers are skipped one by one, so a
    // caller can ask for any subset.
    for (const auto& [out, value] : outs)
        give(out, value);
}

}  // namespace

// Raised by the constructor and lowered by the destructor: the number of controls alive.
std::atomic<int> CTarselCtrl::s_live{0};

// --- helpers ----------------------------------------------------------------

void CTarselCtrl::SiteDispatcher::post(INotifyTarget* target, int kind) noexcept
{
    // The lock keeps exchange() from swapping the dispatcher while another thread posts through
    // it; with none set, the post is dropped.
    std::lock_guard lock(m_mutex);
    if (m_target)
        m_target->post(target, kind);
}

void CTarselCtrl::SiteDispatcher::retract(INotifyTarget* target) noexcept
{
    std::lock_guard lock(m_mutex);
    if (m_target)
        m_target->retract(target);
}

IDispatcher* CTarselCtrl::SiteDispatcher::exchange(IDispatcher* dispatcher) noexcept
{
    std::lock_guard lock(m_mutex);
    // Returns the previous dispatcher so the caller can retract this control's queued
    // notifications from it.
    return std::exchange(m_target, dispatcher);
}

CTarselCtrl::Busy::~Busy()
{
    // The outermost Busy finishes a deferred Release: the control deletes itself only after every
    // nested member has returned.
    if (--m_c.m_depth == 0 && m_c.m_releasePending)
        delete &m_c;
}

CTarselCtrl::InEngine::~InEngine()
{
    // Retired engine and I/O objects are freed only once no engine call is on the stack.
    if (--m_c.m_engineDepth == 0)
        m_c.flushRetired();
}

template <typename Fire>
void CTarselCtrl::fire(Fire&& fire)
{
    // Events stop after Release and before a site is set.
    if (!m_site.events)
        return;
    try {
        fire(*m_site.events);
    } catch (...) {
        // A host's handler must not unwind through the control.
    }
}

// --- life cycle ---------------------------------------------------------------

CTarselCtrl::CTarselCtrl() { ++s_live; }

CTarselCtrl::~CTarselCtrl()
{
    // closeSession may only park objects while an engine call is active; flushRetired frees
    // anything still parked.
    closeSession();
    flushRetired();
    // Removes notifications still queued for this control, so none reach it after deletion.
    if (IDispatcher* d = m_dispatcher.exchange(nullptr))
        d->retract(this);
    --s_live;
}

void CTarselCtrl::Release() noexcept
{
    // Released from inside a member (a host handler reacting to an event): deletion waits for
    // Busy's destructor.
    if (m_depth > 0) {
        m_releasePending = true;
        m_site.events = nullptr;  // the host has let go: no more events
        return;
    }
    delete this;
}

void CTarselCtrl::SetClientSite(const TarselSite& site) noexcept
{
    // The I/O object posts through m_dispatcher, so posts go to the new dispatcher from here on;
    // the old one drops what it still queues for this control.
    IDispatcher* old = m_dispatcher.exchange(site.dispatcher);
    if (old && old != site.dispatcher)
        old->retract(this);
    m_site = site;
    // A released control stays silent even when it is given a new site.
    if (m_releasePending)
        m_site.events = nullptr;
}

void CTarselCtrl::ResetState() noexcept
{
    closeSession();
    // Both must be given again before another session opens.
    m_portGiven = m_baudGiven = false;
    m_commPort = 0;
    m_commBaud = 0;
}

// The I/O object goes with its engine; what it logged since the last
// GetCommLog is kept for the next one.
void CTarselCtrl::closeSession()
{
    // The engine goes before the I/O object it uses, and the averager stops so no run outlives the
    // session.
    dropEngine();
    m_averager.stop();
    if (!m_io)
        return;
    // Inside an engine call the engine's frame may still use the I/O object, so it is parked and
    // destroyed by InEngine's destructor.
    if (m_engineDepth > 0) {
        m_retiredIo = std::move(m_io);
        return;
    }
    // The I/O object writes its log into m_commLog, so it is destroyed before that text is kept.
    m_io.reset();
    keepEndedSession();
}

void CTarselCtrl::dropEngine()
{
    if (!m_cal)
        return;
    // The report is copied first, so CalibrationError and CalibrationNote still answer after the
    // engine is gone.
    keepCalibrationReport(*m_cal);
    if (m_engineDepth > 0)
        m_retiredCal = std::move(m_cal);
    else
        m_cal.reset();
}

void CTarselCtrl::keepCalibrationReport(const CCalEngine& engine)
{
    m_calError = engine.error();
    m_calNote = engine.note();
}

void CTarselCtrl::flushRetired()
{
    m_retiredCal.reset();
    if (m_retiredIo) {
        m_retiredIo.reset();
        keepEndedSession();
    }
}

void CTarselCtrl::keepEndedSession()
{
    try {
        m_endedSessions += m_commLog;
        // Over the limit, the oldest text goes up to a line break: with 70,000 characters and the
        // 65,536 limit, the cut starts at 4,464 and runs just past the next newline; with no
        // newline after that point, everything goes.
        if (m_endedSessions.size() > kEndedSessionsLimit) {
            std::size_t cut = m_endedSessions.size() - kEndedSessionsLimit;
            const std::size_t eol = m_endedSessions.find('\n', cut);
            cut = eol == std::string::npos ? m_endedSessions.size() : eol + 1;
            m_endedSessions.erase(0, cut);
        }
    } catch (...) {
        // On allocation failure the kept log is dropped rather than left half-updated.
        m_endedSessions.clear();
    }
}

bool CTarselCtrl::openSession()
{
    // The previous session closes first, so only one I/O object exists at a time.
    closeSession();
    m_openError.clear();
    try {
        CompassIoOptions o;
        o.commPort = m_commPort;
        o.commBaud = m_commBaud;
        o.dispatcher = &m_dispatcher;
        o.notifyTarget = this;
        o.commLogText = &m_commLog;
        auto io = std::make_unique<CCompassIo>(o);
        // The port could not be opened: the message names the port, the device path when known and
        // the I/O object's reason.
        if (io->threadState() == THREAD_NO_PORT) {
            m_openError = "port " + std::to_string(m_commPort) +
                          (io->devicePath().empty() ? std::string() : " (" + io->devicePath() + ")") + ": " +
                          io->openError();
            return false;  // its log (start and end of a session that never was) is not kept
        }
        // Only an opened session feeds the averager.
        io->setAverager(&m_averager);
        m_io = std::move(io);
        return true;
    } catch (const std::exception& e) {
        m_openError = std::string("port ") + std::to_string(m_commPort) + ": " + e.what();
    } catch (...) {
        m_openError = "port " + std::to_string(m_commPort) + ": cannot start the session";
    }
    return false;
}

// --- properties ---------------------------------------------------------------

std::int16_t CTarselCtrl::CommPort() const noexcept { return m_portGiven ? m_commPort : 0; }

void CTarselCtrl::SetCommPort(std::int16_t port) noexcept
{
    // Giving the same port again does nothing, so an open session is not reopened.
    if (m_portGiven && port == m_commPort)
        return;
    m_commPort = port;
    m_portGiven = true;
    // The session opens once both values are given; when opening fails the port counts as not
    // given again, so CommPort reads 0 and the next setting retries.
    if (m_baudGiven && !openSession())
        m_portGiven = false;
}

std::int32_t CTarselCtrl::CommBaud() const noexcept { return m_baudGiven ? m_commBaud : 0; }

void CTarselCtrl::SetCommBaud(std::int32_t baud) noexcept
{
    if (m_baudGiven && baud == m_commBaud)
        return;
    m_commBaud = baud;
    m_baudGiven = true;
    // The same rule as SetCommPort, with the roles of port and baud swapped.
    if (m_portGiven && !openSession())
        m_baudGiven = false;
}

// Without a session these read their defaults: tenths on, firmware −1, LogAll off.
bool CTarselCtrl::AnglesX10() const noexcept { return m_io ? m_io->anglesX10() : true; }

void CTarselCtrl::SetAnglesX10(bool tenths) noexcept
{
    if (m_io)
        m_io->setAnglesX10(tenths);
}

std::int32_t CTarselCtrl::FirmwareRev() const noexcept { return m_io ? m_io->firmwareRev() : -1; }

bool CTarselCtrl::LogAll() const noexcept { return m_io ? m_io->logAll() : false; }

void CTarselCtrl::SetLogAll(bool all) noexcept
{
    if (m_io)
        m_io->setLogAll(all);
}

bool CTarselCtrl::EnableNmeaEvent(eNmeaType type) const noexcept
{
    // Reads the I/O object's per-type disabled flag; false without a session or for a type outside
    // the table.
    return m_io && validType(type) && m_io->eventDisabled(type);
}

void CTarselCtrl::SetEnableNmeaEvent(eNmeaType type, bool disable) noexcept
{
    if (m_io && validType(type))
        m_io->setEventDisabled(type, disable);
}

std::string CTarselCtrl::CalibrationError() const noexcept
{
    try {
        // While an engine exists its live report is read; otherwise the copy kept when the last
        // engine went.
        return m_cal ? m_cal->error() : m_calError;
    } catch (...) {
        return {};
    }
}

std::string CTarselCtrl::CalibrationNote() const noexcept
{
    try {
        return m_cal ? m_cal->note() : m_calNote;
    } catch (...) {
        return {};
    }
}

std::string CTarselCtrl::PortOpenError() const noexcept
{
    try {
        return m_openError;
    } catch (...) {
        return {};
    }
}

// --- requests -------------------------------------------------------------------

int CTarselCtrl::guard() const
{
    // A missing I/O object is reported before a thread that has gone past THREAD_BUSY.
    if (!m_io)
        return TUNE_NO_IO_OBJECT;
    if (m_io->threadState() > THREAD_BUSY)
        return TUNE_THREAD_EXIT_ERROR;
    return 0;
}

template <typename Body>
int CTarselCtrl::guarded(Body&& body) noexcept
{
    return noThrow([&] {
        if (const int g = guard())
            return g;
        // The body's result is cast to int, so bodies returning eNmeaResult or int share one path.
        return static_cast<int>(body());
    });
}

template <typename Data, typename Deliver>
int CTarselCtrl::queryData(int requestCode, Data (CCompassIo::*latest)() const, Deliver&& deliver) noexcept
{
    return guarded([&] {
        // The request waits up to kWaitDataMs; any answer but TUNE_EVENT_ERR still delivers the
        // latest values through the member pointer, and the code is returned unchanged.
        const int r = m_io->request(requestCode, 0, kWaitDataMs);
        if (delivered(r))
            deliver((*m_io.*latest)());
        return r;
    });
}

eNmeaResult CTarselCtrl::readParam(int id, std::int32_t* value)
{
    // An id with no table row fails with TUNE_ADR_BAD before any request is made.
    const ParamInfo* row = paramInfo(id);
    if (!row)
        return TUNE_ADR_BAD;
    const int r = m_io->request(REQ_GET_PARAM, id, kWaitParamMs);
    if (r == TUNE_SUCCESS && value)
        *value = widenParamValue(*row, m_io->params().current(id));
    return asResult(r);
}

eNmeaResult CTarselCtrl::writeParam(int id, std::int32_t value)
{
    if (!paramInfo(id))
        return TUNE_ADR_BAD;
    // The value is staged truncated to int16 (70000 becomes 4464) before the put request for that
    // id.
    m_io->params().setToWrite(id, static_cast<std::int16_t>(value));
    return asResult(m_io->request(REQ_PUT_PARAM, id, kWaitParamMs));
}

eNmeaResult CTarselCtrl::writeRate(eNmeaType type, std::int32_t rate)
{
    // An unknown rate fails with TUNE_DATA_BAD; a known one is written as its index, and index 0
    // disables the type's event whatever the write returned.
    const int index = indexOfRate(rate);
    if (index < 0)
        return TUNE_DATA_BAD;
    const eNmeaResult r = writeParam(rateParameter(type), index);
    m_io->setEventDisabled(type, index == 0);
    return r;
}

eNmeaResult CTarselCtrl::GetFirmwareVersion(std::string* pSignature, std::string* pName,
                                            std::string* pVersion) noexcept
{
    return asResult(guarded([&] {
        const int r = m_io->request(REQ_VERSION, 0, kWaitParamMs);
        if (r == TUNE_SUCCESS) {
            FirmwareInfo fw = m_io->firmware();
            give(pSignature, std::move(fw.signature));
            give(pName, std::move(fw.name));
            give(pVersion, std::move(fw.version));
        }
        return r;
    }));
}

eNmeaResult CTarselCtrl::GetNmeaRate(eNmeaType type, std::int32_t* pRate) noexcept
{
    return asResult(guarded([&]() -> int {
        // A type outside the table answers TUNE_NUL_PTR.
        if (!validType(type))
            return TUNE_NUL_PTR;
        std::int32_t index = 0;
        const int r = readParam(rateParameter(type), &index);
        if (r == TUNE_SUCCESS)
            give(pRate, rateOfIndex(index));
        return r;
    }));
}

eNmeaResult CTarselCtrl::PutNmeaRate(eNmeaType type, std::int32_t rate) noexcept
{
    return asResult(guarded([&] { return validType(type) ? writeRate(type, rate) : TUNE_NUL_PTR; }));
}

std::string CTarselCtrl::GetCommLog() noexcept
{
    try {
        std::string text;
        if (!m_io) {
            text = kLogNoIoObject;
        } else if (m_io->threadState() > THREAD_BUSY) {
            text = kLogThreadTerminated;
        } else {
            std::string copied;
            // On success the ended sessions' text comes first, then the live log; the ended text
            // is taken, so it is handed out only once.
            if (m_io->copyLog(copied)) {
                text = std::exchange(m_endedSessions, {});
                text += copied;
            } else {
                text = kLogThreadNotResponding;
            }
        }
        // Whatever the answer, it is stored in m_commLog, which keepEndedSession appends when the
        // session ends.
        m_commLog = text;
        return text;
    } catch (...) {
        return {};
    }
}

eNmeaResult CTarselCtrl::GetCompassParameter(eKvxID dataID, std::int32_t* pLongValue) noexcept
{
    return asResult(guarded([&] { return readParam(dataID, pLongValue); }));
}

eNmeaResult CTarselCtrl::PutCompassParameter(eKvxID dataID, std::int32_t longValue) noexcept
{
    return asResult(guarded([&] { return writeParam(dataID, longValue); }));
}

eNmeaResult CTarselCtrl::GetCCD(std::int16_t* pTanP, std::int16_t* pTanR, std::int16_t* pMagX, std::int16_t* pMagY,
                                std::int16_t* pMagZ, std::int16_t* pMagT, std::int16_t* pHeadingX10,
                                std::int16_t* pNoHeading) noexcept
{
    return asResult(queryData(REQ_CCD, &CCompassIo::ccd, [&](const CcdData& v) {
        give({{pTanP, v.tanP},
              {pTanR, v.tanR},
              {pMagX, v.magX},
              {pMagY, v.magY},
              {pMagZ, v.magZ},
              {pMagT, v.magT},
              {pHeadingX10, v.heading},
              {pNoHeading, v.noHeading}});
    }));
}

eNmeaResult CTarselCtrl::GetHDT(std::int16_t* pHeadingX10, std::int16_t* pNoHeading) noexcept
{
    return asResult(queryData(REQ_HDT, &CCompassIo::hdt, [&](const HdtData& v) {
        give({{pHeadingX10, v.heading}, {pNoHeading, v.noHeading}});
    }));
}

eNmeaResult CTarselCtrl::GetHDG(std::int16_t* pHeadingX10, std::int16_t* pDeviationX10, std::int16_t* pVariationX10,
                                std::int16_t* pNoHeading) noexcept
{
    return asResult(queryData(REQ_HDG, &CCompassIo::hdg, [&](const HdgData& v) {
        give({{pHeadingX10, v.heading},
              {pDeviationX10, v.deviation},
              {pVariationX10, v.variation},
              {pNoHeading, v.noHeading}});
    }));
}

eNmeaResult CTarselCtrl::GetRCD(std::int16_t* pTiltAp, std::int16_t* pTiltAm, std::int16_t* pTiltBp,
                                std::int16_t* pTiltBm, std::int16_t* pMagA, std::int16_t* pMagB, std::int16_t* pMagC,
                                std::int16_t* pMagAsr, std::int16_t* pMagBsr, std::int16_t* pMagCsr) noexcept
{
    return asResult(queryData(REQ_RCD, &CCompassIo::rcd, [&](const RcdData& v) {
        give({{pTiltAp, v.tiltAp},
              {pTiltAm, v.tiltAm},
              {pTiltBp, v.tiltBp},
              {pTiltBm, v.tiltBm},
              {pMagA, v.magA},
              {pMagB, v.magB},
              {pMagC, v.magC},
              {pMagAsr, v.magAsr},
              {pMagBsr, v.magBsr},
              {pMagCsr, v.magCsr}});
    }));
}

std::int16_t CTarselCtrl::GetHPR(std::int16_t* pHeadingX10, std::int16_t* pMagStatus, std::int16_t* pPitchX10,
                                 std::int16_t* pPitchStatus, std::int16_t* pRollX10,
                                 std::int16_t* pRollStatus) noexcept
{
    // GetHPR and GetXDR return the raw code as a 16-bit integer rather than as an eNmeaResult.
    return static_cast<std::int16_t>(queryData(REQ_HPR, &CCompassIo::hpr, [&](const HprData& v) {
        give({{pHeadingX10, v.heading},
              {pMagStatus, v.headingStatus},
              {pPitchX10, v.pitch},
              {pPitchStatus, v.pitchStatus},
              {pRollX10, v.roll},
              {pRollStatus, v.rollStatus}});
    }));
}

std::int16_t CTarselCtrl::GetXDR(std::int16_t* pPitchX10, std::int16_t* pRollX10, std::int16_t* pMagX,
                                 std::int16_t* pMagY, std::int16_t* pMagZ, std::int16_t* pMagT,
                                 std::int16_t* pIncluded) noexcept
{
    return static_cast<std::int16_t>(queryData(REQ_XDR, &CCompassIo::xdr, [&](const XdrData& v) {
        give({{pPitchX10, v.pitch},
              {pRollX10, v.roll},
              {pMagX, v.magX},
              {pMagY, v.magY},
              {pMagZ, v.magZ},
              {pMagT, v.magT},
              {pIncluded, v.present}});
    }));
}

eNmeaResult CTarselCtrl::PutNmeaText(const char* cmdString, std::string* rspString) noexcept
{
    return asResult(guarded([&]() -> int {
        if (!cmdString)
            return TUNE_DATA_BAD;
        // The command text is staged in the I/O object before the request, and on success
        // commandText() is copied out as the reply.
        m_io->setCommandText(cmdString);
        const int r = m_io->request(REQ_TEXT, 0, kWaitParamMs);
        if (r == TUNE_SUCCESS)
            give(rspString, m_io->commandText());
        return r;
    }));
}

eNmeaResult CTarselCtrl::GetNmeaStats(std::int32_t* pGoodSentenceCount, std::int32_t* pUnknownSentences,
                                      std::int32_t* pBadChecksumCount, std::int32_t* pOrphanCharCount) noexcept
{
    // The counters need no request to the I/O thread, so only the I/O object is checked; each is
    // narrowed to 32 bits.
    if (!m_io)
        return TUNE_NO_IO_OBJECT;
    const StreamCounters c = m_io->counters();
    give(pGoodSentenceCount, static_cast<std::int32_t>(c.framesTaken));
    give(pUnknownSentences, static_cast<std::int32_t>(c.unknownSentences));
    give(pBadChecksumCount, static_cast<std::int32_t>(c.badChecksums));
    give(pOrphanCharCount, static_cast<std::int32_t>(c.orphanChars));
    return TUNE_SUCCESS;
}

// --- averaging ------------------------------------------------------------------

eNmeaResult CTarselCtrl::AverageCCD(std::int16_t count) noexcept
{
    return asResult(guarded([&] {
        // Fewer than two sentences give no standard deviation.
        if (count < 2)
            return TUNE_DATA_BAD;
        // The heading circle follows the current unit: 3600 for tenths of a degree, 6400
        // otherwise; the run starts before the rate write turns the sentence on.
        m_averager.start(kRunCcd, count, m_io->anglesX10() ? 3600 : 6400);
        return writeRate(NMEA_CCD, RATE_825);
    }));
}

eNmeaResult CTarselCtrl::AverageRCD(std::int16_t count) noexcept
{
    return asResult(guarded([&] {
        // A count of −2 or less averages that many sentences without writing ID_fSendTiltRef: −10
        // averages 10; −1, 0 and 1 fail.
        int sentences = count;
        if (count >= 2) {
            // The RCD sentence then carries the extended tilt data.
            const eNmeaResult r = writeParam(ID_fSendTiltRef, 1);
            if (r != TUNE_SUCCESS)
                return r;
        } else if (count <= -2) {
            sentences = -sentences;
        } else {
            return TUNE_DATA_BAD;
        }
        m_averager.start(kRunRcd, sentences);
        return writeRate(NMEA_RCD, RATE_825);
    }));
}

void CTarselCtrl::handleStats()
{
    int type = 0;
    std::array<sStat, kAverageChannels> results{};
    // False for a notification that a newer run has overtaken; nothing fires.
    if (!m_averager.takeCompleted(type, results))
        return;
    std::array<std::int16_t, kStatValues> data{};
    for (std::size_t i = 0; i < results.size(); ++i) {
        // Channel i fills data[4i] to data[4i+3] as average, maximum, minimum and six sigma;
        // channel 2 starts at index 8.
        data[4 * i] = results[i].avg;
        data[4 * i + 1] = results[i].max;
        data[4 * i + 2] = results[i].min;
        data[4 * i + 3] = results[i].sixStdDev;
    }
    // The sentence goes off again, and with it its event.
    if (m_io && m_io->threadState() <= THREAD_BUSY)
        writeRate(static_cast<eNmeaType>(type), RATE_0);
    // The event fires after the rate write, and finishPrepared afterwards returns the averager to
    // idle unless a handler started a new run.
    fire([&](ITarselEvents& e) { e.Statistics(type, data); });
    m_averager.finishPrepared(type);
}

// --- calibration ----------------------------------------------------------------

eCalibrateState CTarselCtrl::StartCalibrate(std::int16_t mode) noexcept
{
    // Busy keeps the control alive should a handler fired by the engine release it.
    Busy busy(*this);
    return static_cast<eCalibrateState>(noThrow([&] {
        // Processing a raw data file (mode 3) needs no compass.
        if (mode != 3) {
            if (!m_io)
                return static_cast<int>(CAL_NO_IO_OBJECT);
            if (m_io->threadState() > THREAD_BUSY)
                return static_cast<int>(TUNE_THREAD_EXIT_ERROR);
        }
        // A running engine is not replaced; its current state is returned.
        if (m_cal)
            return m_cal->state();
        if (mode < 0 || mode > 6)
            return static_cast<int>(CAL_SETUP_ERR);
        // The engine reads its settings afresh at each start and switches the
        // compass (state CAL_SETUP_ERR when that failed).
        CCompassIo* const openedWith = m_io.get();
        CalEngineContext context;
        context.io = openedWith;
        context.sink = this;
        context.restorePrompt = this;
        context.settings = cal::readCalSettings();
        // InEngine spans construction, so a session closed by a handler the engine fires is
        // parked, not destroyed under it.
        InEngine in(*this);
        auto engine = std::make_unique<CCalEngine>(mode, std::move(context));
        int state = engine->state();
        // A new start clears the previous engine's report.
        m_calError.clear();
        m_calNote.clear();
        if (mode == 3) {
            // Mode 3 runs to the end here and its report is kept; the engine is freed when the
            // member returns.
            engine->runOffline();
            keepCalibrationReport(*engine);
            return state;
        }
        // An engine whose set-up failed goes at once; so does one whose port
        // the host changed (or whose control it released) meanwhile.
        if (state != CAL_SETUP_ERR && (m_io.get() != openedWith || m_releasePending))
            state = CAL_SETUP_ERR;
        // Only an engine that set up successfully on the still-current session becomes m_cal.
        if (state != CAL_SETUP_ERR)
            m_cal = std::move(engine);
        return state;
    }));
}

eCalibrateState CTarselCtrl::CalibrateCmd(std::int16_t command) noexcept
{
    Busy busy(*this);
    return static_cast<eCalibrateState>(noThrow([&] {
        // A missing I/O object, a thread at or past THREAD_QUITTING and no engine all answer
        // CAL_NO_IO_OBJECT.
        if (!m_io || m_io->threadState() >= THREAD_QUITTING || !m_cal)
            return static_cast<int>(CAL_NO_IO_OBJECT);
        if (command == CAL_ABORT) {
            // Abort drops the engine, keeping its report for CalibrationError and CalibrationNote.
            dropEngine();
            return static_cast<int>(CAL_DESTROYING_OBJECT);
        }
        InEngine in(*this);
        return m_cal->command(command);
    }));
}

eCalibrateState CTarselCtrl::GetCalibrationReadings(std::vector<std::int16_t>* values) noexcept
{
    return static_cast<eCalibrateState>(noThrow([&] {
        // The vector is cleared first, so it is empty on every failure.
        if (values)
            values->clear();
        if (!m_cal)
            return static_cast<int>(CAL_NO_IO_OBJECT);
        if (values)
            for (const cal::RawRecord& r : m_cal->readings())
                values->insert(values->end(), {r.tanP, r.tanR, r.magX, r.magY, r.magZ});
        return m_cal->state();
    }));
}

void CTarselCtrl::calibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation,
                                std::int16_t graphX, std::int16_t graphY, std::int16_t magH)
{
    fire([&](ITarselEvents& e) { e.CalibProgress(state, numVectors, rotation, graphX, graphY, magH); });
}

void CTarselCtrl::calibResults(std::span<const std::int16_t> compData, std::span<const double> fitData)
{
    fire([&](ITarselEvents& e) { e.CalibResults(compData, fitData); });
}

IRestorePrompt::Answer CTarselCtrl::ask(const char* text)
{
    // With no UI, or when the host's prompt throws, the answer is Cancel.
    if (!m_site.ui)
        return Answer::Cancel;
    try {
        return m_site.ui->ask(text);
    } catch (...) {
        return Answer::Cancel;
    }
}

// --- events -----------------------------------------------------------------------

void CTarselCtrl::onNotify(int kind)
{
    // Notifications that arrive after the session closed are ignored.
    if (!m_io)
        return;
    Busy busy(*this);
    switch (kind) {
    case NOTIFY_RESET:
        fire([](ITarselEvents& e) { e.CompassWasReset(); });
        break;
    case NOTIFY_ALERT: {
        const std::int16_t code = m_io->statusByte();
        fire([&](ITarselEvents& e) { e.CompassSerialAlert(code); });
        break;
    }
    // Each sentence's own values, oldest first: a burst loses none. A
    // notification whose values an earlier one delivered fires nothing.
    case NOTIFY_HDG:
        // m_io is checked again on each pass because a handler may close the session mid-burst.
        for (HdgData v; m_io && m_io->takeHdgEvent(v);)
            fire([&](ITarselEvents& e) { e.HDG(v.heading, v.deviation, v.variation, v.noHeading); });
        break;
    case NOTIFY_HDT:
        for (HdtData v; m_io && m_io->takeHdtEvent(v);)
            fire([&](ITarselEvents& e) { e.HDT(v.heading, v.noHeading); });
        break;
    case NOTIFY_XDR:
        for (XdrData v; m_io && m_io->takeXdrEvent(v);)
            fire([&](ITarselEvents& e) { e.XDR(v.pitch, v.roll, v.magX, v.magY, v.magZ, v.magT, v.present); });
        break;
    case NOTIFY_HPR:
        for (HprData v; m_io && m_io->takeHprEvent(v);)
            fire([&](ITarselEvents& e) {
                e.HPR(v.heading, v.headingStatus, v.pitch, v.pitchStatus, v.roll, v.rollStatus);
            });
        break;
    case NOTIFY_CCD:
        for (CcdData v; m_io && m_io->takeCcdEvent(v);)
            fire([&](ITarselEvents& e) {
                e.CCD(v.tanP, v.tanR, v.magX, v.magY, v.magZ, v.magT, v.heading, v.noHeading);
            });
        break;
    case NOTIFY_ASCII:
        for (std::int16_t heading; m_io && m_io->takeAsciiEvent(heading);)
            fire([&](ITarselEvents& e) { e.ASCII(heading); });
        break;
    case NOTIFY_RCD:
        for (RcdData v; m_io && m_io->takeRcdEvent(v);)
            fire([&](ITarselEvents& e) {
                e.RCD(v.tiltAp, v.tiltAm, v.tiltBp, v.tiltBm, v.magA, v.magB, v.magC, v.magAsr, v.magBsr, v.magCsr);
            });
        break;
    case NOTIFY_STATS:
        handleStats();
        break;
    case NOTIFY_CALIB:
        // A progress notification that arrives after the engine went is ignored.
        if (m_cal) {
            InEngine in(*this);
            m_cal->progressStep();
        }
        break;
    default:
        break;
    }
}

// --- the host's UI ----------------------------------------------------------------

void CTarselCtrl::AboutBox() noexcept
{
    if (!m_site.ui)
        return;
    const AboutBoxInfo about{kAboutTitle, kAboutProductLine, "Copyright (C) the Tarsel control authors", 260, 55};
    try {
        // Exceptions from the host's UI are swallowed, since these members return nothing.
        m_site.ui->ShowAboutBox(about);
    } catch (...) {
    }
}

void CTarselCtrl::ShowPropertyPages() noexcept
{
    if (!m_site.ui)
        return;
    const PropertyPageInfo page{kPropPageProgId,   kPropPageClsid,    kPropPageTypeName, kPropPageCaption,
                                kPropPageHelpText, kPropPageHelpFile, 250,               62};
    try {
        // As with the about box, a throwing host handler is swallowed.
        m_site.ui->ShowPropertyPage(page);
    } catch (...) {
    }
}

}  // namespace tarsel
