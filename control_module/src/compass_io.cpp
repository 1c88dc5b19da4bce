/*
 * Runs the serial link to the compass on its own I/O thread and lets the control's thread make one
 * request at a time. exchange publishes a code, an argument and a sequence number in atomics,
 * signals the request event, and waits for the thread to echo the sequence. The thread builds and
 * sends the command, then services the line until a reply handler sets m_result to a final value
 * or the timeout passes. Frames that arrive update the latest values, the event rings and the
 * hooks under mutexes. Every send, reply and error goes to the communication log.
 */
#include "compass_io.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "commands.h"
#include "platform/port_map.h"
#include "platform/thread_priority.h"

namespace tarsel {

namespace {

using Ms = std::chrono::milliseconds;

// While idle the thread sleeps on the port and the request event; it looks
// at the line's error counters at least this often.
constexpr Ms kIdleCheck{1000};

// Monotonic milliseconds, so request deadlines are unaffected by wall-clock changes.
std::int64_t steadyMs()
{
    return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

unsigned errorBits(const platform::LineErrors& e)
{
    return (e.receiveOverflow ? ERR_RX_OVERFLOW : 0u) | (e.overrun ? ERR_OVERRUN : 0u) |
           (e.framing ? ERR_FRAMING : 0u) | (e.breakDetected ? ERR_BREAK : 0u);
}

// The reply state that a data sentence of this type completes.
int awaitFor(SentenceType type)
{
    switch (type) {
    case SentenceType::HDG: return AWAIT_HDG;
    case SentenceType::HDT: return AWAIT_HDT;
    case SentenceType::XDR: return AWAIT_XDR;
    case SentenceType::HPR: return AWAIT_HPR;
    case SentenceType::CCD: return AWAIT_CCD;
    case SentenceType::RCD: return AWAIT_RCD;
    case SentenceType::Unknown: break;
    }
    return -1;
}

// Codes from REQ_HDG to REQ_RCD, except 10, are data queries; only these get the sample-mode
// timeout.
bool isDataQuery(int code) { return code >= REQ_HDG && code <= REQ_RCD && code != 10; }

}  // namespace

CCompassIo::CCompassIo(const CompassIoOptions& options)
    : m_dispatcher(options.dispatcher), m_target(options.notifyTarget), m_commLogText(options.commLogText),
      m_clock(options.clock ? *options.clock : platform::Clock::system()), m_log(m_clock)
{
    m_firmware.signature.reserve(128);
    m_commandText.reserve(128);
    m_log.write(LOG_START);

    m_devicePath = platform::PortMap::devicePath(options.commPort);
    platform::Status status = m_port.openNumber(options.commPort);
    if (status) {
        // A setting of 600 baud or less opens the port at 2400 and, further down, starts with a
        // held break.
        const int baud = options.commBaud <= 600 ? 2400 : static_cast<int>(options.commBaud);
        status = m_port.configure({baud, 8, platform::Parity::None, 1});
        if (status)
            status = m_port.setDtr(true);
        if (status)
            status = m_port.setRts(true);
        // Any failed step closes the port, so the object ends in THREAD_NO_PORT without starting a
        // thread.
        if (!status)
            m_port.close();
    }
    if (!status) {
        m_openError = status.message();
        m_threadState = THREAD_NO_PORT;
        return;
    }

    // Waits 100 ms after opening, then clears pending line errors and both queues, so nothing from
    // before the open is logged or parsed.
    std::this_thread::sleep_for(Ms(100));
    platform::LineErrors ignored;
    m_port.lineErrors(ignored);
    m_port.purge(platform::PurgeWhat::Both);

    if (options.commBaud <= 600) {
        // The compass answers a break with its version line.
        m_port.setBreak(true);
        m_breakHeld = true;
        // The thread's first state waits for the version line that the break draws.
        m_result = AWAIT_VERSION;
    } else {
        m_result = TUNE_NO_IO_OBJECT;
    }
    // Started last, once the port, the log and the initial result are all set.
    m_thread = std::thread([this] { threadMain(); });
}

CCompassIo::~CCompassIo()
{
    if (m_thread.joinable()) {
        // A thread that is already quitting is simply joined. Otherwise REQ_QUIT is sent, and only
        // a timed-out quit sets m_abort, which both handleRequest and the reply wait check.
        if (m_threadState.load() != THREAD_QUITTING && exchange(REQ_QUIT, 0, kWaitQuitMs) == Exchange::TimedOut) {
            // Not answering: make it leave whatever it waits for.
            m_abort = true;
            m_requestEvent.set();
        }
        m_thread.join();
    }
    if (m_port.isOpen()) {
        m_port.setBreak(false);
        m_port.purge(platform::PurgeWhat::Both);
        m_port.close();
    }
    m_breakHeld = false;
    m_log.write(LOG_END);
    // Hands the host the whole log, including the End line.
    if (m_commLogText)
        *m_commLogText = m_log.take();
    if (m_dispatcher && m_target)
        m_dispatcher->retract(m_target);
}

// --- the handshake (control's thread) ------------------------------------

CCompassIo::Exchange CCompassIo::exchange(int code, int arg, int waitMs)
{
    // The argument and code are stored before the sequence, which uses release order; a thread
    // that acquires the new sequence therefore reads this request's code and argument.
    const std::uint32_t seq = ++m_lastSeq;
    m_reqArg.store(arg, std::memory_order_relaxed);
    m_reqCode.store(code, std::memory_order_relaxed);
    m_reqSeq.store(seq, std::memory_order_release);
    m_requestEvent.set();
    const std::int64_t deadline = steadyMs() + waitMs;
    for (;;) {
        // The remaining time is recomputed after each wake, so stray wakes cannot stretch the
        // total wait beyond waitMs.
        const std::int64_t left = std::max<std::int64_t>(0, deadline - steadyMs());
        if (!m_doneEvent.wait(Ms(left))) {
            // A timeout overwrites the result with TUNE_EVENT_ERR, which handshake then returns.
            m_result = TUNE_EVENT_ERR;
            return Exchange::TimedOut;
        }
        if (m_doneSeq.load(std::memory_order_acquire) == seq)
            return Exchange::Done;
        // The thread ended (the port went away) before it saw this request.
        if (m_threadEnded.load())
            return Exchange::ThreadEnded;
        // Otherwise a late "done" of a request whose caller gave up: keep waiting for ours.
    }
}

int CCompassIo::handshake(int code, int arg, int waitMs)
{
    // Returns the reply's result when the exchange finished, TUNE_EVENT_ERR when it timed out, and
    // TUNE_THREAD_EXIT_ERROR when the thread had ended.
    return exchange(code, arg, waitMs) == Exchange::ThreadEnded ? TUNE_THREAD_EXIT_ERROR : result();
}

int CCompassIo::request(int code, int arg, int waitMs)
{
    // States above THREAD_BUSY refuse the request without signalling the thread.
    if (m_threadState.load() > THREAD_BUSY)
        return TUNE_THREAD_EXIT_ERROR;
    return handshake(code, arg, waitMs);
}

bool CCompassIo::copyLog(std::string& out)
{
    if (m_threadState.load() > THREAD_BUSY || exchange(REQ_COPY_LOG, 0, kWaitCopyLogMs) != Exchange::Done)
        return false;
    std::lock_guard lock(m_textMutex);
    // The log copied on the I/O thread is moved out under the text mutex, and the holder is left
    // empty.
    out = std::move(m_copiedLog);
    m_copiedLog.clear();
    return true;
}

void CCompassIo::setCommandText(std::string_view text)
{
    std::lock_guard lock(m_textMutex);
    m_commandText.assign(text);
}

std::string CCompassIo::commandText() const
{
    std::lock_guard lock(m_textMutex);
    return m_commandText;
}

// --- latest values ------------------------------------------------------

#define TARSEL_LATEST(Type, name, member)          \
    Type CCompassIo::name() const                  \
    {                                              \
        std::lock_guard lock(m_valuesMutex);       \
        return member;                             \
    }
// Each getter copies its member under m_valuesMutex, so a reader never sees a value the I/O thread
// has only half written.
TARSEL_LATEST(HdgData, hdg, m_hdg)
TARSEL_LATEST(HdtData, hdt, m_hdt)
TARSEL_LATEST(XdrData, xdr, m_xdr)
TARSEL_LATEST(HprData, hpr, m_hpr)
TARSEL_LATEST(CcdData, ccd, m_ccd)
TARSEL_LATEST(RcdData, rcd, m_rcd)
TARSEL_LATEST(std::int16_t, asciiHeading, m_asciiHeading)
TARSEL_LATEST(FirmwareInfo, firmware, m_firmware)
TARSEL_LATEST(std::int16_t, firmwareRev, m_firmware.firmwareRev)
TARSEL_LATEST(std::uint8_t, statusByte, m_statusByte)
TARSEL_LATEST(bool, wasReset, m_wasReset)
#undef TARSEL_LATEST

#define TARSEL_TAKE(Type, name, ring)        \
    bool CCompassIo::name(Type& out)         \
    {                                        \
        std::lock_guard lock(m_valuesMutex); \
        return ring.pop(out);                \
    }
TARSEL_TAKE(HdgData, takeHdgEvent, m_hdgEvents)
TARSEL_TAKE(HdtData, takeHdtEvent, m_hdtEvents)
TARSEL_TAKE(XdrData, takeXdrEvent, m_xdrEvents)
TARSEL_TAKE(HprData, takeHprEvent, m_hprEvents)
TARSEL_TAKE(CcdData, takeCcdEvent, m_ccdEvents)
TARSEL_TAKE(RcdData, takeRcdEvent, m_rcdEvents)
TARSEL_TAKE(std::int16_t, takeAsciiEvent, m_asciiEvents)
#undef TARSEL_TAKE

std::uint32_t CCompassIo::eventsOverwritten() const
{
    // The sum of the overwrite counts of all seven rings, read under the same lock that guards the
    // pushes.
    std::lock_guard lock(m_valuesMutex);
    return m_hdgEvents.overwritten() + m_hdtEvents.overwritten() + m_xdrEvents.overwritten() +
           m_hprEvents.overwritten() + m_ccdEvents.overwritten() + m_rcdEvents.overwritten() +
           m_asciiEvents.overwritten();
}

// The ring is filled under the values mutex, but the notification is posted only after the lock is
// released.
template <typename T, std::size_t N>
void CCompassIo::postEvent(int kind, EventRing<T, N>& ring, const T& values)
{
    {
        std::lock_guard lock(m_valuesMutex);
        ring.push(values);
    }
    post(kind);
}

StreamCounters CCompassIo::counters() const
{
    return {m_framesTaken.load(), m_unknownSentences.load(), m_badChecksums.load(), m_orphanChars.load(),
            m_strayReplies.load(), m_droppedHeadings.load()};
}

bool CCompassIo::eventDisabled(int nmeaType) const
{
    // Types outside the table read as enabled, and the setter ignores them.
    return nmeaType >= 0 && nmeaType < kNmeaTypeCount && m_eventDisabled[nmeaType].load();
}

void CCompassIo::setEventDisabled(int nmeaType, bool disabled)
{
    if (nmeaType >= 0 && nmeaType < kNmeaTypeCount)
        m_eventDisabled[nmeaType].store(disabled);
}

void CCompassIo::attachCollector(ICcdCollector* collector)
{
    std::lock_guard lock(m_hookMutex);
    m_collector = collector;
}

bool CCompassIo::hasCollector() const
{
    std::lock_guard lock(m_hookMutex);
    return m_collector != nullptr;
}

void CCompassIo::setAverager(ISentenceAverager* averager)
{
    std::lock_guard lock(m_hookMutex);
    m_averager = averager;
}

void CCompassIo::post(int kind)
{
    if (m_dispatcher && m_target)
        m_dispatcher->post(m_target, kind);
}

// --- the I/O thread -------------------------------------------------------

void CCompassIo::threadMain()
{
    // Above normal priority where the user may raise it; otherwise as is.
    platform::raiseCurrentThreadPriority();
    while (m_threadState.load() != THREAD_QUITTING) {
        m_threadState = THREAD_IDLE;
        // A request noticed while a reply was awaited is handled first, without waiting on the
        // port.
        bool signalled = std::exchange(m_pendingRequest, false);
        platform::WaitResult w;
        if (!signalled) {
            // Waits at most kIdleCheck, so serviceLine's error check runs at least once a second,
            // even on a silent line.
            w = m_port.wait(kIdleCheck, &m_requestEvent);
            signalled = w.signalled;
        }
        if (signalled) {
            // Bytes that are waiting too stay readable for the next wait.
            handleRequest();
            continue;
        }
        serviceLine(w.readable, w.hangUp);
    }
    // Wakes a caller that stored a request as the thread was ending.
    m_threadEnded = true;
    m_doneEvent.set();
}

void CCompassIo::handleRequest()
{
    const std::uint32_t seq = m_reqSeq.load(std::memory_order_acquire);
    const int code = m_reqCode.load(std::memory_order_relaxed);
    const int arg = m_reqArg.load(std::memory_order_relaxed);
    // m_abort turns any request into a quit.
    if (m_abort.load() || code == REQ_QUIT) {
        m_threadState = THREAD_QUITTING;
    } else if (code == REQ_COPY_LOG) {
        std::lock_guard lock(m_textMutex);
        m_copiedLog = m_log.take();
    } else {
        m_threadState = THREAD_BUSY;
        processRequest(code, arg);
    }
    // The done sequence is stored with release order before the event is set, so exchange's
    // acquire load also sees the result processRequest wrote.
    m_doneSeq.store(seq, std::memory_order_release);
    m_doneEvent.set();
}

void CCompassIo::processRequest(int code, int arg)
{
    // In sample mode a data query waits for the time derived from cSampleModeCount; every other
    // request waits kReplyTimeoutMs.
    const int replyTimeout = isDataQuery(code) && m_sampleMode.load() ? m_sampleTimeoutMs.load() : kReplyTimeoutMs;

    std::size_t length = 0;
    int replyState = 0;
    auto constant = [&](std::string_view text, int state) {
        std::memcpy(m_tx, text.data(), text.size());
        length = text.size();
        replyState = state;
    };
    switch (code) {
    case REQ_VERSION: {
        constant(kVersionQuery, AWAIT_VERSION);
        std::lock_guard lock(m_valuesMutex);
        m_firmware.signature.clear();
        break;
    }
    case REQ_GET_PARAM:
    case REQ_PUT_PARAM: {
        const ParamInfo* row = paramInfo(arg);
        if (!row) {
            // Returns before m_activeArg is set and before anything is sent, so no reply is
            // awaited.
            m_result = TUNE_ADR_BAD;  // not a row of the table: nothing to send
            return;
        }
        length = code == REQ_GET_PARAM
                     ? buildParamQuery(*row, m_tx, sizeof m_tx)
                     : buildParamWrite(*row, m_params.toWrite(arg), m_anglesX10.load(), m_tx, sizeof m_tx);
        replyState = code == REQ_GET_PARAM ? AWAIT_GET : AWAIT_PUT;
        break;
    }
    case REQ_TEXT: {
        std::lock_guard lock(m_textMutex);
        // Text longer than kMaxTextLength is refused before it is copied into m_tx.
        if (m_commandText.size() > kMaxTextLength) {
            m_result = TUNE_TOO_MANY;
            return;
        }
        std::memcpy(m_tx, m_commandText.data(), m_commandText.size());
        length = appendChecksumTail(m_tx, m_commandText.size(), sizeof m_tx);
        // A '#' text uses kTextCommandArg as its row and waits as a query when it contains '?',
        // otherwise as a write; any other text is sent without waiting.
        if (!m_commandText.empty() && m_commandText[0] == '#') {
            arg = kTextCommandArg;
            replyState = m_commandText.find('?') != std::string::npos ? AWAIT_GET : AWAIT_PUT;
        } else {
            replyState = TUNE_SUCCESS;  // nothing to wait for
        }
        break;
    }
    case REQ_HDG: constant(kHdgQuery, AWAIT_HDG); break;
    case REQ_HDT: constant(kHdtQuery, AWAIT_HDT); break;
    case REQ_XDR: constant(kXdrQuery, AWAIT_XDR); break;
    case REQ_HPR: constant(kHprQuery, AWAIT_HPR); break;
    case REQ_CCD: constant(kCcdQuery, AWAIT_CCD); break;
    case REQ_RCD: constant(kRcdQuery, AWAIT_RCD); break;
    default:
        m_result = TUNE_CMD_BAD;
        return;
    }
    // The reply handlers read the active row from here; the loop below waits for as long as
    // m_result stays under kFinalResult.
    m_activeArg = arg;
    m_result = replyState;

    // A break held since the constructor is released before the first send, followed by a 40 ms
    // pause before writing.
    if (m_breakHeld.load()) {
        m_port.setBreak(false);
        m_breakHeld = false;
        std::this_thread::sleep_for(Ms(40));
    }

    // The command is logged before it is written, so a failed send still appears in the log.
    m_log.write(LOG_SEND, std::string_view(m_tx, length));
    std::size_t written = 0;
    const platform::Status sent = m_port.write(m_tx, length, written);
    // A short write counts as a failure: the transmit queue is purged and TUNE_SEND_ERR returned
    // without waiting.
    if (!sent || written < length) {
        m_port.purge(platform::PurgeWhat::Transmit);
        m_result = TUNE_SEND_ERR;
        if (sent.code() == platform::ErrorCode::Disconnected)
            portLost();
        return;
    }

    const std::int64_t start = steadyMs();
    while (m_result.load() < kFinalResult && m_threadState.load() != THREAD_QUITTING) {
        const std::int64_t left = replyTimeout - (steadyMs() - start);
        if (left <= 0)
            break;
        // A request that arrives meanwhile is only noted in m_pendingRequest and handled after
        // this reply; an abort ends the wait.
        const platform::WaitResult w = m_port.wait(Ms(left), &m_requestEvent);
        if (w.signalled) {
            m_pendingRequest = true;  // handled once this reply is settled
            if (m_abort.load())
                break;
        }
        if (w.readable || w.hangUp)
            serviceLine(w.readable, w.hangUp);
    }
    // A request still waiting when time runs out gets TUNE_TIMEOUT and a single Timeout line in
    // the log.
    if (m_result.load() < kFinalResult) {
        m_result = TUNE_TIMEOUT;
        m_log.write(LOG_TIMEOUT);
    }
}

// Bytes are readable, the line hung up, or the idle check is due.
void CCompassIo::serviceLine(bool readable, bool hangUp)
{
    platform::LineErrors errors;
    std::size_t waiting = 0;
    const bool errorsOk = static_cast<bool>(m_port.lineErrors(errors));
    const bool queueOk = static_cast<bool>(m_port.bytesWaiting(waiting));
    // A vanished port fails these queries too; it gets its own line below.
    if (errors.any() || (!hangUp && (!errorsOk || !queueOk)))
        m_log.write(LOG_ERROR, {}, errorBits(errors));
    if (waiting > 0) {
        m_threadState = THREAD_BUSY;
        receive(waiting);
    } else if (readable || hangUp) {
        // Woken with nothing counted: a read tells whether the line is gone,
        // so a line that stays "readable" can never make the thread spin.
        std::size_t got = 0;
        const platform::Status st = m_port.read(m_rx.space(), m_rx.room(), got);
        if (st.code() == platform::ErrorCode::Disconnected)
            portLost();
        else if (got > 0)
            m_rx.added(got, *this);
    }
    // A hang-up ends the thread unless the read above has already done so, which keeps the
    // Disconnected line from being logged twice.
    if (hangUp && m_threadState.load() != THREAD_QUITTING)
        portLost();
}

void CCompassIo::receive(std::size_t waiting)
{
    // Reads at most the receive buffer's free room; the rest stays queued for the next wake.
    const std::size_t ask = std::min(waiting, m_rx.room());
    std::size_t got = 0;
    const platform::Status st = m_port.read(m_rx.space(), ask, got);
    // A failed or short read purges the driver's receive queue and leaves TUNE_PORT_READ_ERROR as
    // the result.
    if (!st || got < ask) {
        // The bytes held from before stay.
        m_result = TUNE_PORT_READ_ERROR;
        m_port.purge(platform::PurgeWhat::Receive);
        if (st.code() == platform::ErrorCode::Disconnected)
            portLost();
        return;
    }
    m_rx.added(got, *this);
}

void CCompassIo::portLost()
{
    m_result = TUNE_PORT_READ_ERROR;
    m_log.write(LOG_DISCONNECTED);
    // THREAD_QUITTING ends both threadMain's loop and the reply wait in processRequest.
    m_threadState = THREAD_QUITTING;
}

// Orphans are logged once and counted.
void CCompassIo::onOrphans(std::string_view text)
{
    m_log.write(LOG_IGNORE, text);
    // Counts discarded characters, not discarded runs.
    m_orphanChars.fetch_add(static_cast<std::uint16_t>(text.size()));
}

void CCompassIo::onBadChecksum() { m_badChecksums.fetch_add(1); }

void CCompassIo::onFrame(FrameType type, std::string_view frame, std::size_t star)
{
    m_framesTaken.fetch_add(1);
    handleFrame(type, frame, star);
}

void CCompassIo::handleFrame(FrameType type, std::string_view frame, std::size_t star)
{
    if (type == FrameType::Heading) {
        // Bare headings go to the log only when logging of everything is on.
        if (m_logAll.load())
            m_log.write(LOG_RECV, frame);
        if (m_eventDisabled[NMEA_ASCII].load()) {
            // A bare heading can never be a '#' reply: a request waiting
            // for one goes on waiting.
            m_droppedHeadings.fetch_add(1);
            return;
        }
        // The latest heading is stored before the event is queued, so asciiHeading already shows
        // it when the notification arrives.
        const auto heading = static_cast<std::int16_t>(headingFrameValue(frame));
        {
            std::lock_guard lock(m_valuesMutex);
            m_asciiHeading = heading;
        }
        postEvent(NOTIFY_ASCII, m_asciiEvents, heading);
        return;
    }
    if (type == FrameType::Reply) {
        const int state = m_result.load();
        // Only a '#' request or the version query waits for a reply frame; data queries are
        // answered by sentences.
        const bool waiting = state == AWAIT_VERSION || state == AWAIT_PUT || state == AWAIT_GET;
        // A text command has no table row, so isForeignReply receives null for it.
        const ParamInfo* row = m_activeArg == kTextCommandArg ? nullptr : paramInfo(m_activeArg);
        if (waiting && !isForeignReply(state, row, frame, star)) {
            m_log.write(LOG_RECV, frame);
            handleReply(state, frame, star);
            return;
        }
        // A reply to a request that gave up, or to nobody: it answers
        // nothing now, and the waiting request waits for its own.
        m_strayReplies.fetch_add(1);
        // An ignored reply is logged only up to its first line end.
        m_log.write(LOG_IGNORE, frame.substr(0, frame.find_first_of("\r\n")));
        return;
    }
    handleSentence(frame, star);
}

void CCompassIo::handleReply(int state, std::string_view frame, std::size_t star)
{
    // A write's refusal is read by parseWriteReply; every other reply is checked for a refusal
    // here first.
    if (state != AWAIT_PUT) {
        // A refused read gives the error its digit stands for, as a write's does.
        if (const auto refused = refusalResult(frame, star)) {
            m_result = *refused;
            return;
        }
    }
    if (state == AWAIT_VERSION) {
        const VersionReply v = parseVersionReply(frame, star);
        {
            std::lock_guard lock(m_valuesMutex);
            m_firmware.signature.assign(frame);
            m_firmware.name.assign(v.name);
            m_firmware.version.assign(v.versionHead);
            m_firmware.version.append(v.versionDate);
            m_firmware.firmwareRev = static_cast<std::int16_t>(v.firmwareRev);
        }
        // Status bits are applied only from a successful version reply.
        if (v.result == TUNE_SUCCESS && v.status)
            applyStatus(*v.status);
        m_result = v.result;
        return;
    }
    if (state == AWAIT_PUT) {
        const WriteReply w = parseWriteReply(frame, star);
        // The side effects of a write use the value that was sent, and apply only on success when
        // m_activeArg names a table row.
        if (w.result == TUNE_SUCCESS && paramInfo(m_activeArg))
            applyParamSideEffects(m_activeArg, m_params.toWrite(m_activeArg));
        // The status in a write reply is applied whatever the write's result.
        if (w.status)
            applyStatus(*w.status);
        m_result = w.result;
        return;
    }
    // AWAIT_GET
    if (m_activeArg == kTextCommandArg) {
        {
            std::lock_guard lock(m_textMutex);
            // A '#' text query stores the whole reply frame as the command text, which the caller
            // reads back through commandText.
            m_commandText.assign(frame);
        }
        m_result = TUNE_SUCCESS;
        return;
    }
    const ParamInfo* row = paramInfo(m_activeArg);
    if (!row) {
        m_result = TUNE_DATA_BAD;
        return;
    }
    const QueryReply q = parseQueryReply(*row, frame, star);
    if (q.result == TUNE_SUCCESS) {
        // A decimal point in any successful query reply makes later angle writes use tenths.
        if (q.decimalPoint)
            m_anglesX10 = true;
        m_params.setCurrent(m_activeArg, q.value);
        applyParamSideEffects(m_activeArg, q.value);
    }
    m_result = q.result;
}

void CCompassIo::applyParamSideEffects(int id, std::int16_t value)
{
    switch (id) {
    case ID_cSampleModeCount:
        // std::max turns a negative timeout from the count into 0.
        m_sampleTimeoutMs = std::max(0, tarsel::sampleModeTimeoutMs(value));
        break;
    case ID_fRunStop:
        // Any value other than 1 means sample mode, so data queries then get the sample timeout.
        m_sampleMode = value != 1;
        break;
    case ID_fDecimalHex:
        m_decimalRadix = value == 1;
        // Leaving decimal radix turns tenths off; fAnglesInDegrees below turns tenths on only
        // while decimal radix is set.
        if (value != 1)
            m_anglesX10 = false;
        break;
    case ID_fAnglesInDegrees:
        m_anglesX10 = m_decimalRadix.load() && value == 1;
        break;
    default:
        break;
    }
}

void CCompassIo::applyStatus(StatusByte status)
{
    {
        std::lock_guard lock(m_valuesMutex);
        m_statusByte = status.value;
        // wasReset latches: a later status without the reset bit does not clear it.
        if (status.wasReset())
            m_wasReset = true;
    }
    if (status.wasReset())
        post(NOTIFY_RESET);
    if (status.anglesInTenths())
        m_anglesX10 = true;
    if (status.alert())
        post(NOTIFY_ALERT);
}

void CCompassIo::handleSentence(std::string_view frame, std::size_t star)
{
    const SentenceType type = classifySentence(frame);
    if (type == SentenceType::Unknown) {
        m_unknownSentences.fetch_add(1);
        m_log.write(LOG_RECV, frame);
        return;
    }
    // A sentence answers the pending request when m_result holds the await state for its type.
    const bool awaited = m_result.load() == awaitFor(type);
    if (m_logAll.load() || awaited)
        m_log.write(LOG_RECV, frame);

    // Parse, store the latest values; a malformed sentence changes nothing.
    // Each sentence's own values are kept for its event.
    bool point = false;
    // Locals for whichever type arrives, filled under the lock so that the event posted afterwards
    // carries this sentence's own values.
    HdgData hdg;
    HdtData hdt;
    XdrData xdr;
    HprData hpr;
    CcdData ccd;
    RcdData rcd;
    {
        std::lock_guard lock(m_valuesMutex);
        switch (type) {
        case SentenceType::HDG:
            if (auto p = parseHdg(frame, star)) {
                m_hdg = hdg = p->value;
                point = p->decimalPoint;
                break;
            }
            // A failed parse returns, releasing the lock, without changing any value or the
            // result, so an awaited query goes on waiting.
            return;
        case SentenceType::HDT:
            if (auto p = parseHdt(frame, star)) {
                m_hdt = hdt = p->value;
                point = p->decimalPoint;
                break;
            }
            return;
        case SentenceType::XDR:
            if (auto p = parseXdr(frame, star)) {
                // XDR is merged into the stored values, and the event carries the merged whole.
                mergeXdr(m_xdr, p->value);
                xdr = m_xdr;
                point = p->decimalPoint;
                break;
            }
            return;
        case SentenceType::HPR:
            if (auto p = parseHpr(frame, star)) {
                m_hpr = hpr = p->value;
                point = p->decimalPoint;
                break;
            }
            return;
        case SentenceType::CCD:
            if (auto p = parseCcd(frame, star)) {
                m_ccd = ccd = p->value;
                point = p->decimalPoint;
                break;
            }
            return;
        case SentenceType::RCD:
            if (auto p = parseRcd(frame, star)) {
                m_rcd = rcd = p->value;
                break;
            }
            return;
        case SentenceType::Unknown:
            return;
        }
    }
    if (point)
        m_anglesX10 = true;
    // An awaited sentence completes the request and raises no event.
    if (awaited) {
        m_result = TUNE_SUCCESS;
        return;
    }

    // Unsolicited.
    switch (type) {
    case SentenceType::HDG:
        if (!m_eventDisabled[NMEA_HDG].load())
            postEvent(NOTIFY_HDG, m_hdgEvents, hdg);
        break;
    case SentenceType::HDT:
        if (!m_eventDisabled[NMEA_HDT].load())
            postEvent(NOTIFY_HDT, m_hdtEvents, hdt);
        break;
    case SentenceType::XDR:
        if (!m_eventDisabled[NMEA_XDR].load())
            postEvent(NOTIFY_XDR, m_xdrEvents, xdr);
        break;
    case SentenceType::HPR:
        if (!m_eventDisabled[NMEA_HPR].load())
            postEvent(NOTIFY_HPR, m_hprEvents, hpr);
        break;
    case SentenceType::CCD: {
        // A CCD sentence goes to the collector if one is attached, else to an averager that is
        // averaging CCD, else to the event ring; exactly one of them gets it, and the hook mutex
        // is held during the call.
        std::lock_guard lock(m_hookMutex);
        if (m_collector) {
            m_collector->collect(ccd);
            post(NOTIFY_CALIB);
        } else if (m_averager && m_averager->averaging(SentenceType::CCD)) {
            // The STATS notice is posted only when add returns true, not for every sentence added.
            if (m_averager->add(ccd))
                post(NOTIFY_STATS);
        } else if (!m_eventDisabled[NMEA_CCD].load()) {
            postEvent(NOTIFY_CCD, m_ccdEvents, ccd);
        }
        break;
    }
    case SentenceType::RCD: {
        std::lock_guard lock(m_hookMutex);
        // RCD skips the collector: it goes to an averager that is averaging RCD, or else to its
        // event ring unless RCD events are disabled.
        if (m_averager && m_averager->averaging(SentenceType::RCD)) {
            if (m_averager->add(rcd))
                post(NOTIFY_STATS);
        } else if (!m_eventDisabled[NMEA_RCD].load()) {
            postEvent(NOTIFY_RCD, m_rcdEvents, rcd);
        }
        break;
    }
    case SentenceType::Unknown:
        break;
    }
}

}  // namespace tarsel
