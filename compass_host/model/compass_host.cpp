/*
 * Drives a compass module over a serial link and turns its messages into the window's state.
 * Commands send requests, some of them awaited under a reply timer. onMessageArrived takes each
 * received message and runs it through dispatch, which ends an awaited wait, feeds the Initialize
 * chain, throttles orientation to the displays, writes the attitude log and hands replies to
 * whichever registered dialog wants them. The view, the message service and the timers are called
 * back synchronously, so a modal message box can let a reply be handled in the middle of a method.
 * State changes end with changed(), which repaints only when a view has been set.
 */
#include "model/compass_host.h"

#include <cstdio>
#include <system_error>

namespace orbisk {

namespace {

// Fills a 512-byte buffer, so longer text is cut short by snprintf; fmt must hold exactly one %s
// for the argument.
std::string format(const char* fmt, const std::string& arg)
{
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, arg.c_str());
    return buffer;
}

const MessageRequest kIncompatible{"Incompatibility",
                                   "Firmware version is not compatible\nwith this version of Orbisk.",
                                   MessageIcon::Error};

}  // namespace

CompassHost::CompassHost(CModuleLink& link, HostProfile& profile, MessageService& messages, TimerService& timers,
                         const platform::Clock& clock, std::filesystem::path logDirectory)
    : m_link(link), m_profile(profile), m_messages(messages), m_timers(timers), m_clock(clock),
      m_log(clock, std::move(logDirectory))
{
}

// Stops both timers so that neither callback, which captures this, runs after the host is gone.
CompassHost::~CompassHost()
{
    m_timers.stop(TimerId::Reply);
    m_timers.stop(TimerId::Throttle);
}

void CompassHost::changed()
{
    if (m_view)
        m_view->stateChanged();
}

// ---- start-up and the port

void CompassHost::startUp()
{
    // A stored number outside the link's port range, or one that fails to open, sends the user to
    // the port dialog instead; the version request follows only a successful open.
    const int stored = m_profile.comPort();
    if (stored < CModuleLink::kFirstPort || stored > CModuleLink::kLastPort) {
        portDialog();
        return;
    }
    if (!openPort(stored)) {
        portDialog();
        return;
    }
    send(request::version());
}

void CompassHost::portDialog()
{
    if (m_view)
        m_view->runPortDialog();
    // Called whether or not a view ran the dialog; it asks for the version only when a port ended
    // up open.
    portDialogEnded();
}

void CompassHost::portDialogEnded()
{
    changed();
    if (portOpen())
        send(request::version());
}

bool CompassHost::openPort(int port)
{
    // The link counts what it drops since its last Open.
    m_lostBefore += m_link.DroppedMessages();
    // Open answers with the port it opened, and only an answer equal to the requested port counts
    // as success.
    const bool ok = m_link.Open(port, m_baud) == port;
    changed();
    return ok;
}

void CompassHost::closePort()
{
    m_link.Close();
    changed();
}

void CompassHost::onLineLost()
{
    // A notice that arrives after the port was closed, or while the receive thread still runs, is
    // dropped.
    if (!m_link.IsOpen() || m_link.IsReceiving())
        return;
    // The number is read before closePort so the message names the port that went away; endAwait
    // stops the reply timer, so no "Compass Silent" follows.
    const int lost = m_link.Port();
    closePort();
    endAwait();
    m_initializing = false;
    char text[200];
    std::snprintf(text, sizeof text,
                  "COM%d went away: the module's line is gone.\nChoose a port again with File > COM Port.", lost);
    m_messages.show({"Port Lost", text, MessageIcon::Error});
}

void CompassHost::setBaud(int baud)
{
    // m_baud is set before reopening because openPort opens at m_baud; a closed port just keeps
    // the rate for its next open.
    if (baud == m_baud)
        return;
    m_baud = baud;
    if (m_link.IsOpen()) {
        const int port = m_link.Port();
        if (!openPort(port))
            m_messages.show({"Oops!", "Serial port failed to\nreopen at new baud rate.", MessageIcon::Error});
    }
    changed();
}

// ---- requests

std::int64_t CompassHost::send(const Request& request) { return m_link.Send(request); }

// Replaces any earlier awaited request and restarts the reply timer; dispatch ends the wait on the
// first message with the same ID.
void CompassHost::sendAwaited(const Request& request, const std::string& name)
{
    m_awaited = request;
    m_awaitedName = name;
    // A request that cannot be sent (no port) ends in "Compass Silent" all the same.
    send(request);
    m_timers.start(TimerId::Reply, kReplyTimeoutMs, [this] { replyTimedOut(); });
}

void CompassHost::endAwait()
{
    m_timers.stop(TimerId::Reply);
    m_awaited.reset();
}

void CompassHost::replyTimedOut()
{
    if (!m_awaited)
        return;
    // Request and name are copied first, because a reply handled while the box is open resets
    // m_awaited.
    const Request timedOut = *m_awaited;
    const std::string name = m_awaitedName;
    const std::string text = format("No reply to request for %s.", name);
    const MessageAnswer answer =
        m_messages.show({"Compass Silent", text, MessageIcon::Warning, MessageButtons::RetryCancel});
    // The reply may have come while the box was open; then it has been handled.
    if (m_awaited != timedOut)
        return;
    // Retry sends the same request with a fresh timer; Cancel drops the wait and any Initialize
    // run, and a cancelled version request also clears the known version.
    if (answer == MessageAnswer::Retry) {
        sendAwaited(timedOut, name);
        return;
    }
    if (timedOut.id == msg::DVRSN)
        forgetVersion();
    m_awaited.reset();
    m_initializing = false;
    changed();
}

void CompassHost::requestSerialNumber() { sendAwaited(request::version(), "serial number"); }
void CompassHost::selfTest() { sendAwaited(request::selfTest(), "self test"); }

void CompassHost::initialize()
{
    m_initializing = true;
    // Clears the collected values so a run never carries figures from an earlier one;
    // continueInitialize drives the remaining steps.
    m_collected = {};
    sendAwaited(request::readOffsets(), "current offsets");
}

void CompassHost::resetModule()
{
    send(request::resetModule());
    // Nothing is awaited; the version and the last shown attitude are dropped and the Status View
    // is blanked.
    forgetVersion();
    m_shownAttitude.reset();
    if (m_view)
        m_view->statusViewBlanked();
    changed();
}

void CompassHost::compensationStatus()
{
    send(request::compensation(CompensationCommand::Status));
    // Parameters are asked for only when option bit 8 is set, the option versionPaneText shows as
    // letter I; with no known version only the status is sent.
    if (m_version && (m_version->options & 0x0100))
        send(request::compensationParameters());
}

void CompassHost::compensationAbort()
{
    send(request::compensation(CompensationCommand::Abort));
    // Clears the flag at once, so dispatch stops passing DMCAL to the compensation dialog.
    m_compensationRunning = false;
}

void CompassHost::compensationRevert() { send(request::compensation(CompensationCommand::Revert)); }

void CompassHost::registerDialog(DialogSlot slot, ReplyHandler* handler)
{
    // Passing nullptr empties a slot; dispatch checks each slot for null before passing a reply.
    switch (slot) {
    case DialogSlot::InitialValues: m_initialValues = handler; break;
    case DialogSlot::StartupDefaults: m_startupDefaults = handler; break;
    case DialogSlot::Compensation: m_compensation = handler; break;
    case DialogSlot::Wmm: m_wmm = handler; break;
    }
}

void CompassHost::setCompensationRunning(bool running) { m_compensationRunning = running; }

// ---- the Initialize sequence: offsets, then declination, then the orientation interval

void CompassHost::incompatible()
{
    m_initializing = false;
    m_messages.show(kIncompatible);
}

void CompassHost::continueInitialize(const ModuleMessage& reply)
{
    switch (reply.id) {
    case msg::DINICAL:
        // DINICAL must have length 7 and DORRATE length 2; any other length ends the run as
        // incompatible, while DIMVAR is taken at any length.
        if (reply.length != 7)
            return incompatible();
        // Unreadable offsets leave the cleared zeros in place, and the chain still moves on.
        if (const auto o = readOffsets(reply)) {
            m_collected.azimuthOffset = countsToDegrees(o->azimuth);
            m_collected.rollOffset = countsToDegrees(o->roll);
            m_collected.pitchOffset = countsToDegrees(o->pitch);
        }
        sendAwaited(request::readDeclination(), "declination");
        break;
    case msg::DIMVAR:
        if (const auto d = readDeclination(reply))
            m_collected.declination = countsToDegrees(*d);
        sendAwaited(request::readOrientInterval(), "orient message rate");
        break;
    case msg::DORRATE:
        // The flag is cleared before the length check, so the run ends either way; an unreadable
        // interval is posted as 0.
        m_initializing = false;
        if (reply.length != 2)
            return incompatible();
        m_collected.intervalMs = readOrientInterval(reply).value_or(0);
        if (m_view)
            m_view->postInitialValues(m_collected);
        break;
    default: break;
    }
}

// ---- dispatch

void CompassHost::onMessageArrived()
{
    ModuleMessage message;
    if (!m_link.Take(message))
        return;
    // The overrun check comes before dispatch, so a lost-count note is written ahead of this
    // message's own log lines.
    checkLost();
    dispatch(message);
}

void CompassHost::checkLost()
{
    if (!m_link.TakeOverrun())
        return;
    const std::uint64_t lost = lostMessages();
    // Only the losses since the last note are written, e.g. 12 lost in all with 9 noted writes 3.
    if (m_log.isOpen() && lost > m_lostLogged)
        m_log.writeLost(lost - m_lostLogged);
    m_lostLogged = lost;
    changed();
}

// Adds the drops openPort saved from earlier openings to the current opening's count.
std::uint64_t CompassHost::lostMessages() const { return m_lostBefore + m_link.DroppedMessages(); }

void CompassHost::dispatch(const ModuleMessage& message)
{
    // 2. The awaited reply.
    if (m_awaited && message.id == m_awaited->id) {
        // The wait ends before the Initialize step because that step's sendAwaited sets the next
        // awaited request.
        endAwait();
        if (m_initializing)
            continueInitialize(message);
    }

    // 3. Orientation: every one is logged; the displays take one per 80 ms.
    const std::optional<DisplayLine> line = decodeMessage(message);
    if (m_log.isOpen())
        m_log.writeMessage(message, line);
    if (message.id == msg::DORIENT) {
        if (const auto o = readOrientation(message)) {
            m_log.latest().roll = o->roll;
            m_log.latest().pitch = o->pitch;
            m_log.latest().azimuth = o->azimuth;
            m_log.writeLine();
        }
        // While the 80 ms throttle runs, the message is logged but the rest of dispatch is
        // skipped.
        if (m_throttled) {
            noteLogFailure();
            return;
        }
        showOrientation(message);
    }

    // 4. The decoded line, and the log work of its decoding.
    if (line) {
        m_list.add(*line);
        if (m_view)
            m_view->lineAdded();
    }
    // With a log open, some IDs prompt the next request so the log's latest record gets offset and
    // declination: DRMC asks for offsets, DINICAL for declination, DIMVAR writes the record.
    if (m_log.isOpen()) {
        switch (message.id) {
        case msg::DPOWER: m_log.markPowerUp(); break;
        case msg::DINICAL:
            if (const auto o = readOffsets(message))
                m_log.latest().bodyOffset = o->azimuth;
            send(request::readDeclination());
            break;
        case msg::DIMVAR:
            if (const auto d = readDeclination(message))
                m_log.latest().declination = *d;
            m_log.writeLine();
            break;
        case msg::DBUG:
            if (const auto text = logTextOf(message))
                m_log.writeText(*text);
            break;
        case msg::DRMC: send(request::readOffsets()); break;
        default: break;
        }
    } else if (message.id == msg::DINICAL) {
        if (const auto o = readOffsets(message))
            m_log.latest().bodyOffset = o->azimuth;
    } else if (message.id == msg::DIMVAR) {
        if (const auto d = readDeclination(message))
            m_log.latest().declination = *d;
    }
    noteLogFailure();

    // 5. By ID.
    switch (message.id) {
    // The version is forgotten and asked for again; showVersion then asks for the offsets.
    case msg::DPOWER:
        forgetVersion();
        changed();
        send(request::version());
        break;
    case msg::DINICAL:
        send(request::readDeclination());
        [[fallthrough]];
    case msg::DIMVAR:
    case msg::DORRATE:
        if (m_initialValues)
            m_initialValues->onReply(message);
        break;
    case msg::DWMM:
        if (m_wmm)
            m_wmm->onReply(message);
        break;
    case msg::DSDFLT:
        if (m_startupDefaults)
            m_startupDefaults->onReply(message);
        break;
    case msg::DMCAL:
        // DMCAL reaches the compensation dialog only while its run is marked running, so messages
        // after an abort are dropped.
        if (m_compensation && m_compensationRunning)
            m_compensation->onReply(message);
        break;
    case msg::DVRSN:
        if (const auto v = readVersion(message))
            showVersion(*v);
        break;
    default: break;
    }
}

void CompassHost::showOrientation(const ModuleMessage& message)
{
    const auto o = readOrientation(message);
    // An unreadable DORIENT starts no throttle, so the next one may be shown at once.
    if (!o)
        return;
    m_shownAttitude = Attitude{countsToDegrees(o->azimuth), countsToDegrees(o->pitch), countsToDegrees(o->roll)};
    if (m_view)
        m_view->attitudeShown(*m_shownAttitude);
    m_throttled = true;
    // The callback only lifts the flag, e.g. at 40 messages a second one in four reaches the
    // displays.
    m_timers.start(TimerId::Throttle, kThrottleMs, [this] { m_throttled = false; });
}

void CompassHost::forgetVersion() { m_version.reset(); }

void CompassHost::showVersion(const VersionRecord& version)
{
    m_version = version;
    changed();
    if (m_view)
        m_view->versionShown();
    send(request::readOffsets());
}

// ---- the log file

void CompassHost::noteLogFailure()
{
    if (!m_log.takeWriteFailed())
        return;
    m_messages.show({"Log File",
                     format("Writing to %s failed (is the disk full?).\nWhat could not be written is missing from the log.",
                            m_log.path().string()),
                     MessageIcon::Warning});
}

void CompassHost::logOpen()
{
    // The question defaults to No, and any answer but Yes leaves the log open and ends here.
    if (m_log.isOpen()) {
        const std::string text = format("%s\nis already open for logging.\nClose it?", m_log.fileName());
        MessageRequest ask{" Log File Already Open", text, MessageIcon::Question, MessageButtons::YesNo};
        ask.defaultNo = true;
        if (m_messages.show(ask) != MessageAnswer::Yes)
            return;
        m_log.close();
        changed();
    }
    if (!m_view)
        return;
    std::string proposed = proposedLogName(m_version.has_value(), m_version ? m_version->serialNumber : -1,
                                           m_log.fileName());
    // Loops until a file opens or the file dialog is cancelled: Cancel on the exists question and
    // a failed open both return to the file dialog, proposing the last chosen name.
    for (;;) {
        const auto chosen = m_view->chooseLogFile(m_log.directory(), proposed);
        if (!chosen)
            return;
        proposed = chosen->filename().string();
        AttitudeLog::Mode mode = AttitudeLog::Mode::Truncate;
        std::error_code ec;
        const auto size = std::filesystem::is_regular_file(*chosen, ec) ? std::filesystem::file_size(*chosen, ec) : 0;
        // Only a non-empty regular file whose size reads without error brings the question; Yes
        // appends, No truncates.
        if (!ec && size > 0) {
            char text[700];
            std::snprintf(text, sizeof text,
                          "%s exists and has %ju bytes.\nOpen to append? (If you reply \"no,\"\nthe contents of the "
                          "file will be lost.)",
                          chosen->string().c_str(), static_cast<std::uintmax_t>(size));
            const MessageAnswer a =
                m_messages.show({"File Exists", text, MessageIcon::Question, MessageButtons::YesNoCancel});
            if (a == MessageAnswer::Cancel)
                continue;
            mode = a == MessageAnswer::Yes ? AttitudeLog::Mode::Append : AttitudeLog::Mode::Truncate;
        }
        std::string error;
        if (!m_log.open(*chosen, mode, error)) {
            MessageRequest refusal{"Open Failure", format("%s will not open.", chosen->string()), MessageIcon::Error};
            refusal.detail = error;
            m_messages.show(refusal);
            continue;
        }
        // The lost count at opening becomes the baseline, so only later losses go into this log.
        m_lostLogged = lostMessages();
        changed();
        return;
    }
}

void CompassHost::logClose()
{
    m_log.close();
    changed();
}

void CompassHost::logBump()
{
    if (!m_log.isOpen())
        return;
    const AttitudeLog::BumpResult result = m_log.bump();
    changed();
    switch (result) {
    case AttitudeLog::BumpResult::Opened: m_lostLogged = lostMessages(); break;
    case AttitudeLog::BumpResult::NameUnusable: break;
    // Exists or Failed falls back to the full log dialog; Opened resets the lost baseline as
    // logOpen does.
    case AttitudeLog::BumpResult::Exists:
    case AttitudeLog::BumpResult::Failed: logOpen(); break;
    }
}

void CompassHost::exit()
{
    m_timers.stop(TimerId::Reply);
    m_timers.stop(TimerId::Throttle);
    m_link.Close();
    m_log.close();
}

void CompassHost::setStatusViewShown(bool shown)
{
    m_statusViewShown = shown;
    changed();
}

void CompassHost::setNavConsoleShown(bool shown)
{
    m_navConsoleShown = shown;
    changed();
}

void CompassHost::setPlotShown(bool shown)
{
    m_plotShown = shown;
    changed();
}

// Port and logging flags are read live from the link and the log; the rest come from stored
// fields.
CommandInputs CompassHost::commandInputs() const
{
    CommandInputs in;
    in.portOpen = m_link.IsOpen();
    in.logging = m_log.isOpen();
    in.versionKnown = m_version.has_value();
    in.statusViewShown = m_statusViewShown;
    in.navConsoleShown = m_navConsoleShown;
    in.plotShown = m_plotShown;
    in.baud = m_baud;
    return in;
}

}  // namespace orbisk
