/*
 * Owns one tarsel compass control made by a factory, opens its serial port, identifies the unit
 * and reads its settings. It wraps each control call so that the comm log is appended to the
 * program log and failures are reported. Events from the control come back through the Events sink
 * and go to whichever monitor, live display, capture or calibration object is set. The link counts
 * as up only while both the kWinHiddenCompass flag and the control are present; loadHolder sets
 * both and takeDown clears both. createLink comes before identify, and every wrapper returns a
 * failure or no-I/O value while the link is down.
 */
#include "core/link/compass_link.h"

#include <algorithm>

#include "core/capture/capture_specs.h"
#include "core/logs/log_files.h"
#include "core/texts/messages.h"
#include "core/config/program_state.h"
#include "core/link/result_text.h"
#include "core/config/startup_settings.h"
#include "tarsel/loader.h"

namespace vantor {

namespace {

// Owns the loader's handle, so the control lives exactly as long as this object.
class LoadedControl final : public OwnedControl {
public:
    explicit LoadedControl(tarsel::ControlHandle handle) : m_handle(std::move(handle)) {}
    tarsel::ITarselControl& control() override { return *m_handle; }

private:
    tarsel::ControlHandle m_handle;
};

tarsel::eNmeaType moduleType(NmeaType type)
{
    // The conversion goes by integer value, so NmeaType must number its enumerators the same way
    // tarsel::eNmeaType does.
    return static_cast<tarsel::eNmeaType>(static_cast<int>(type));
}

}  // namespace

ControlFactory loaderControlFactory(std::string progId)
{
    // The prog id is captured by value and each call creates a new control. On failure the error
    // receives kErrorCannotCreateObject and the loader's message, and the call returns null.
    return [progId = std::move(progId)](LinkError& error) -> std::unique_ptr<OwnedControl> {
        tarsel::LoadStatus why;
        tarsel::ControlHandle handle = tarsel::createControl(progId, &why);
        if (!handle) {
            error = {kErrorCannotCreateObject, why.message};
            return nullptr;
        }
        return std::make_unique<LoadedControl>(std::move(handle));
    };
}

// ---- the control's UI requests ------------------------------------------------

void ControlUi::ShowAboutBox(const tarsel::AboutBoxInfo& about)
{
    m_messages.askWithCaption(about.title, std::string(about.productLine) + "\n" + about.noticeLine,
                              MessageIcon::Information, MessageButtons::Ok);
}

void ControlUi::ShowPropertyPage(const tarsel::PropertyPageInfo& page)
{
    m_messages.askWithCaption(page.caption, page.helpText, MessageIcon::None, MessageButtons::Ok);
}

tarsel::IRestorePrompt::Answer ControlUi::ask(const char* text)
{
    // A null text is shown as empty. Any answer other than Retry, including closing the box, maps
    // to Cancel.
    const MessageAnswer a = m_messages.ask(text ? text : "", MessageIcon::Error, MessageButtons::RetryCancel);
    return a == MessageAnswer::Retry ? Answer::Retry : Answer::Cancel;
}

// ---- events ---------------------------------------------------------------------

// The event sink of element 0: every event goes to the link's dispatch.
class CompassLink::Events final : public tarsel::ITarselEvents {
public:
    explicit Events(CompassLink& link) : m_link(link) {}

    // Every handler passes unit index 0, because the control array has only element 0.
    void CompassWasReset() override { m_link.onCompassWasReset(0); }
    void CompassSerialAlert(std::int16_t code) override { m_link.onSerialAlert(0, code); }
    void RCD(std::int16_t ap, std::int16_t am, std::int16_t bp, std::int16_t bm, std::int16_t a, std::int16_t b,
             std::int16_t c, std::int16_t asr, std::int16_t bsr, std::int16_t csr) override
    {
        m_link.onSentence(0, RcdData{ap, am, bp, bm, a, b, c, asr, bsr, csr});
    }
    void CCD(std::int16_t tanP, std::int16_t tanR, std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t t,
             std::int16_t heading, std::int16_t noHeading) override
    {
        m_link.onSentence(0, CcdData{tanP, tanR, x, y, z, t, heading, noHeading});
    }
    void HDG(std::int16_t heading, std::int16_t deviation, std::int16_t variation, std::int16_t noHeading) override
    {
        m_link.onSentence(0, HdgData{heading, deviation, variation, noHeading});
    }
    void HDT(std::int16_t heading, std::int16_t noHeading) override { m_link.onSentence(0, HdtData{heading, noHeading}); }
    // The statistics payload is dropped; onStatistics only reports an unexpected event.
    void Statistics(std::int32_t, std::span<const std::int16_t>) override { m_link.onStatistics(0); }
    void CalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                       std::int16_t graphY, std::int16_t magH) override
    {
        m_link.onCalibProgress(0, state, numVectors, rotation, graphX, graphY, magH);
    }
    void CalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override
    {
        m_link.onCalibResults(0, compData, fitData);
    }
    void HPR(std::int16_t heading, std::int16_t headingStatus, std::int16_t pitch, std::int16_t pitchStatus,
             std::int16_t roll, std::int16_t rollStatus) override
    {
        m_link.onSentence(0, HprData{heading, headingStatus, pitch, pitchStatus, roll, rollStatus});
    }
    void ASCII(std::int16_t heading) override { m_link.onSentence(0, AsciiData{heading}); }
    void XDR(std::int16_t pitch, std::int16_t roll, std::int16_t x, std::int16_t y, std::int16_t z, std::int16_t t,
             std::int16_t present) override
    {
        m_link.onSentence(0, XdrData{pitch, roll, x, y, z, t, present});
    }

private:
    CompassLink& m_link;
};

// ---- the holder -------------------------------------------------------------------

CompassLink::CompassLink(Deps deps)
    : m_d(std::move(deps)), m_ui(m_d.messages), m_events(std::make_unique<Events>(*this))
{
}

CompassLink::~CompassLink()
{
    // takeDown also clears the hidden-compass window flag when no control was ever loaded.
    takeDown();
}

bool CompassLink::isUp() const
{
    return m_d.state.windows.has(kWinHiddenCompass) && m_control != nullptr;
}

tarsel::ITarselControl* CompassLink::control(int unit) const
{
    // Only element 0 of the control array exists.
    return isUp() && unit == 0 ? &m_control->control() : nullptr;
}

bool CompassLink::loadHolder(LinkError& error)
{
    if (isUp())
        return true;
    // With no factory set, created stays null. The default message below is used only when the
    // factory left the error number at 0.
    std::unique_ptr<OwnedControl> created = m_d.factory ? m_d.factory(error) : nullptr;
    if (!created) {
        if (error.number == 0)
            error = {kErrorCannotCreateObject, "the control could not be created"};
        return false;
    }
    // The client site hands the control the dispatcher, the event sink and the UI prompts before
    // the link keeps it.
    created->control().SetClientSite({m_d.dispatcher, m_events.get(), &m_ui});
    m_control = std::move(created);
    m_d.state.windows.add(kWinHiddenCompass);
    // The per-type alternation flags restart, so the first sentence of each type after loading
    // counts as the first of a pair.
    m_alternation = {};
    return true;
}

void CompassLink::takeDown()
{
    if (m_control) {
        // Released first, so nothing of it calls back into a half-gone link.
        std::unique_ptr<OwnedControl> going = std::move(m_control);
        // An empty client site detaches the sink and prompts before the control is destroyed.
        going->control().SetClientSite({});
        going.reset();
    }
    // The flag is removed even when no control was loaded, so isUp is false afterwards.
    m_d.state.windows.remove(kWinHiddenCompass);
}

// ---- connecting --------------------------------------------------------------------

bool CompassLink::createLink(int unitIndex)
{
    LinkError error;
    bool ok = loadHolder(error);
    // Host events are processed whether or not loading succeeded.
    m_d.host.processEvents();
    tarsel::ITarselControl* ctl = ok ? control(unitIndex) : nullptr;
    // Loading can succeed while control() still returns null: any unitIndex other than 0 ends here
    // with kErrorNoObject.
    if (ok && !ctl) {
        error = {kErrorNoObject, "Object variable or With block variable not set"};
        ok = false;
    }
    if (ok) {
        const UnitSlot& u = unit(unitIndex);
        // The baud rate is set before the port, and the port is narrowed to int16_t.
        ctl->SetCommBaud(u.baud());
        ctl->SetCommPort(static_cast<std::int16_t>(u.port));
        // A port the control cannot open is said here, with the reason,
        // rather than later as a bare "No IO Object".
        if (ctl->CommPort() == 0 && u.port != 0) {
            const std::string why = ctl->PortOpenError();
            error = {kErrorPortNotOpened, why.empty() ? "Invalid port number" : why};
            ok = false;
        } else {
            ctl->SetLogAll((m_d.settings.logFlags & kLogAllSentences) != 0);
        }
    }
    if (ok)
        return true;
    if (m_control)
        appendCommLog(unitIndex);
    // The report reads "number, description", for example "<kErrorPortNotOpened>, Invalid port
    // number". The link is then taken down, so a failed link never stays half up.
    m_d.messages.report(TextId::PortInitFailed, std::to_string(error.number) + ", " + error.description, ReportKind::Warning);
    takeDown();
    return false;
}

bool CompassLink::identify(int unitIndex)
{
    UnitSlot& u = unit(unitIndex);
    // Clearing connected first means every failure return leaves the unit disconnected.
    u.state.connected = false;
    m_d.host.processEvents();

    std::string version;
    int result = 0;
    // attempt counts from 0, so settings.retries = 2 allows three calls, with the retry text
    // logged after the first and second failures only.
    for (int attempt = 0;; ++attempt) {
        tarsel::ITarselControl* ctl = control(unitIndex);
        // If the link is down, or went down during an attempt, the failure is reported and the
        // link is cleared.
        if (!ctl) {
            m_d.messages.report(TextId::ControlInitFailed, std::to_string(kErrorNoObject) + ", Object variable or With block variable not set",
                                ReportKind::Warning);
            takeDown();
            return false;
        }
        version.clear();
        result = ctl->GetFirmwareVersion(nullptr, nullptr, &version);
        appendCommLog(unitIndex);
        if (result == kResultSuccess || attempt >= m_d.settings.retries)
            break;
        m_d.log.write(m_d.messages.text(TextId::RetryText));
    }

    if (result != kResultSuccess) {
        // Outside alt-name mode, a timeout asks the user. Yes returns false. No takes the compass
        // down and returns true, so true here means carry on, not connected.
        if (result == kResultTimeout && !m_d.state.altNameMode) {
            const std::string question = "Unable to communicate with unit on port " + std::to_string(u.port) + ", " +
                                         std::to_string(u.baud()) + " baud.\n\nDo you wish to try again?\n"
                                         "(Click No to continue without compass.)";
            if (m_d.messages.ask(question, MessageIcon::None, MessageButtons::YesNo) == MessageAnswer::Yes)
                return false;
            u.state.connected = false;
            takeDown();
            m_d.host.refreshCommandStates();
            return true;
        }
        // In alt-name mode a timeout fails without any message.
        if (result == kResultTimeout)
            return false;
        const std::string text = resultText(result);
        // resultText returns empty for codes it handled itself, such as the ended I/O thread, so
        // nothing more is shown then.
        if (!text.empty())
            m_d.messages.ask("An error has occurred:  " + text, MessageIcon::None, MessageButtons::Ok);
        return false;
    }

    // An empty version is shown to the user, but identification still goes on.
    if (version.empty())
        m_d.messages.ask("An error has occurred:  Empty Firmware ID String", MessageIcon::None, MessageButtons::Ok);
    u.state.idString = identityFromVersion(version);
    u.state.connected = true;
    if (tarsel::ITarselControl* ctl = control(unitIndex)) {
        u.state.firmwareRev = ctl->FirmwareRev();
        // Firmware revision 700 and above counts as new firmware.
        u.state.newFirmware = u.state.firmwareRev >= 700;
        u.state.anglesX10 = ctl->AnglesX10();
    }

    long value = 0;
    // The reads run in a fixed order: serial number, run or stop, radix, angle units, averaging
    // time, ignore count, then NMEA rates. Each runs only after the previous one succeeded, and
    // each stores its field only on success. A failing read has already reported through
    // callWithRetry.
    bool ok = readParameter(unitIndex, tarsel::ID_wUnitSerialNum, TextId::ReadSerialFailed, value);
    if (ok)
        u.state.serialNumber = std::to_string(value);
    ok = ok && readParameter(unitIndex, tarsel::ID_fRunStop, TextId::ReadModeFailed, value);
    if (ok)
        u.state.operatingMode = value == 1 ? kModeRun : kModeStop;
    ok = ok && readParameter(unitIndex, tarsel::ID_fDecimalHex, TextId::ReadRadixFailed, value);
    if (ok)
        u.state.radix = static_cast<int>(value);
    ok = ok && readAngleUnits(*this, unitIndex);
    ok = ok && readParameter(unitIndex, tarsel::ID_cSampleModeCount, TextId::ReadAvgTimeFailed, value);
    if (ok)
        u.state.strobeAvgTime = value;
    ok = ok && readParameter(unitIndex, tarsel::ID_cSampleIgnoreCount, TextId::ReadIgnoreCountFailed, value);
    if (ok)
        u.state.strobeIgnoreCount = value;
    ok = ok && readNmeaRates(*this, unitIndex);

    // The comm log is appended once more, unless a failure took the link down.
    if (isUp())
        appendCommLog(unitIndex);
    return ok;
}

// ---- wrappers --------------------------------------------------------------------

void CompassLink::appendCommLog(int unitIndex)
{
    // Does nothing while the link is down.
    if (tarsel::ITarselControl* ctl = control(unitIndex))
        m_d.log.write(ctl->GetCommLog());
}

bool CompassLink::callWithRetry(int unitIndex, TextId errorText,
                                const std::function<int(tarsel::ITarselControl&)>& call)
{
    tarsel::ITarselControl* ctl = control(unitIndex);
    // A down link returns false with no report and leaves m_lastResult unchanged.
    if (!ctl)
        return false;
    BusyScope busy(m_d.host);
    int result = call(*ctl);
    appendCommLog(unitIndex);
    // A timeout is retried once, and only for calls that carry an error text; silent calls get a
    // single try.
    if (result == kResultTimeout && errorText != TextId::None) {
        result = call(*ctl);
        appendCommLog(unitIndex);
    }
    // m_lastResult keeps the result of the last attempt, whether it succeeded or failed.
    m_lastResult = result;
    if (result == kResultSuccess)
        return true;
    if (errorText != TextId::None)
        reportFailure(errorText, result);
    return false;
}

void CompassLink::reportFailure(TextId errorText, int result)
{
    // Timeouts are reported as quiet warnings. Other codes are reported only when resultText gives
    // a text.
    if (result == kResultTimeout) {
        m_d.messages.report(errorText, "Error:  Timeout", ReportKind::WarningQuiet);
        return;
    }
    const std::string text = resultText(result);
    if (!text.empty())
        m_d.messages.report(errorText, "Error:  " + text, ReportKind::Warning);
}

bool CompassLink::readParameter(int unitIndex, tarsel::eKvxID id, TextId errorText, long& value)
{
    std::int32_t v = 0;
    const bool ok =
        callWithRetry(unitIndex, errorText, [&](tarsel::ITarselControl& c) { return c.GetCompassParameter(id, &v); });
    // On failure the caller's value is left as it was.
    if (ok)
        value = v;
    return ok;
}

bool CompassLink::writeParameter(int unitIndex, tarsel::eKvxID id, TextId errorText, long value)
{
    return callWithRetry(unitIndex, errorText, [&](tarsel::ITarselControl& c) {
        // The long is narrowed to int32_t for the control.
        return c.PutCompassParameter(id, static_cast<std::int32_t>(value));
    });
}

bool CompassLink::readRate(int unitIndex, NmeaType type, TextId errorText, long& rate)
{
    std::int32_t v = 0;
    const bool ok = callWithRetry(unitIndex, errorText,
                                  [&](tarsel::ITarselControl& c) { return c.GetNmeaRate(moduleType(type), &v); });
    if (ok)
        rate = v;
    return ok;
}

bool CompassLink::writeRate(int unitIndex, NmeaType type, TextId errorText, long rate)
{
    return callWithRetry(unitIndex, errorText, [&](tarsel::ITarselControl& c) {
        return c.PutNmeaRate(moduleType(type), static_cast<std::int32_t>(rate));
    });
}

bool CompassLink::changeRate(int unitIndex, NmeaType type, TextId errorText, long rate)
{
    if (!writeRate(unitIndex, type, errorText, rate))
        return false;
    // The unit's rate is recorded only after the compass accepted it, and then the observers are
    // told.
    unit(unitIndex).state.setRate(type, rate);
    ratesChanged();
    return true;
}

int CompassLink::querySentence(int unitIndex, NmeaType type, SentenceData& out)
{
    tarsel::ITarselControl* ctl = control(unitIndex);
    // A down link records and returns kResultNoIoObject.
    if (!ctl)
        return m_lastResult = kResultNoIoObject;
    BusyScope busy(m_d.host);
    // Each case fills a fresh struct and assigns it to out, even when the call fails. ASCII keeps
    // kResultBadType and leaves out unchanged.
    int result = kResultBadType;
    switch (type) {
    case NmeaType::HDG: {
        HdgData d;
        result = ctl->GetHDG(&d.headingX10, &d.deviationX10, &d.variationX10, &d.noHeading);
        out = d;
        break;
    }
    case NmeaType::HDT: {
        HdtData d;
        result = ctl->GetHDT(&d.headingX10, &d.noHeading);
        out = d;
        break;
    }
    case NmeaType::XDR: {
        XdrData d;
        result = ctl->GetXDR(&d.pitchX10, &d.rollX10, &d.magX, &d.magY, &d.magZ, &d.magT, &d.dataPresent);
        out = d;
        break;
    }
    case NmeaType::HPR: {
        HprData d;
        result = ctl->GetHPR(&d.headingX10, &d.headingStatus, &d.pitchX10, &d.pitchStatus, &d.rollX10, &d.rollStatus);
        out = d;
        break;
    }
    case NmeaType::CCD: {
        CcdData d;
        result = ctl->GetCCD(&d.tanP, &d.tanR, &d.magX, &d.magY, &d.magZ, &d.magT, &d.headingX10, &d.noHeading);
        out = d;
        break;
    }
    case NmeaType::RCD: {
        RcdData d;
        result = ctl->GetRCD(&d.tiltAp, &d.tiltAm, &d.tiltBp, &d.tiltBm, &d.magA, &d.magB, &d.magC, &d.magAsr,
                             &d.magBsr, &d.magCsr);
        out = d;
        break;
    }
    case NmeaType::ASCII: break;  // the compass answers no query for it
    }
    appendCommLog(unitIndex);
    return m_lastResult = result;
}

void CompassLink::showQueried(int unitIndex, const SentenceData& data)
{
    // Only HPR data for the current unit reaches the live display.
    if (m_liveDisplay && unitIndex == m_d.state.currentUnit)
        if (const HprData* hpr = std::get_if<HprData>(&data))
            m_liveDisplay->updateLiveDisplay(*hpr);
}

void CompassLink::addRatesObserver(RatesObserver* observer)
{
    // Null and already registered observers are ignored, so each observer is told once per change.
    if (observer && std::find(m_ratesObservers.begin(), m_ratesObservers.end(), observer) == m_ratesObservers.end())
        m_ratesObservers.push_back(observer);
}

void CompassLink::removeRatesObserver(RatesObserver* observer)
{
    // Removes every entry equal to the observer.
    std::erase(m_ratesObservers, observer);
}

void CompassLink::ratesChanged()
{
    // A copy: an observer may withdraw while being told.
    const std::vector<RatesObserver*> observers = m_ratesObservers;
    for (RatesObserver* o : observers)
        if (std::find(m_ratesObservers.begin(), m_ratesObservers.end(), o) != m_ratesObservers.end())
            o->ratesChanged();
}

std::string CompassLink::resultText(int code)
{
    // Any code without a known text is treated as the I/O thread having ended.
    if (auto text = resultTextFor(code))
        return *text;
    // The I/O thread has ended: the port is gone for good.
    if (m_d.host.introOpen() && m_d.state.altNameMode) {
        m_d.messages.ask("Problem reconnecting serial communication.", MessageIcon::Error, MessageButtons::Ok);
        return {};
    }
    // Otherwise the user is told once and the host shuts down; later calls return empty without a
    // message. Every unknown code returns empty, so callers add no report of their own.
    if (m_threadDeathTold)
        return {};
    m_threadDeathTold = true;
    m_d.messages.ask("Problem reconnecting serial communication.\nExit program and restart program.",
                     MessageIcon::Error, MessageButtons::Ok);
    m_d.host.shutdown();
    return {};
}

int CompassLink::startCalibrate(int unitIndex, int mode)
{
    tarsel::ITarselControl* ctl = control(unitIndex);
    // Returns CAL_NO_IO_OBJECT while the link is down; otherwise it passes the control's result on
    // unchanged.
    if (!ctl)
        return tarsel::CAL_NO_IO_OBJECT;
    const int result = ctl->StartCalibrate(static_cast<std::int16_t>(mode));
    appendCommLog(unitIndex);
    return result;
}

int CompassLink::calibrateCmd(int unitIndex, int command)
{
    tarsel::ITarselControl* ctl = control(unitIndex);
    // Same contract as startCalibrate.
    if (!ctl)
        return tarsel::CAL_NO_IO_OBJECT;
    const int result = ctl->CalibrateCmd(static_cast<std::int16_t>(command));
    appendCommLog(unitIndex);
    return result;
}

bool CompassLink::abortCalibration(int unitIndex)
{
    const int result = calibrateCmd(unitIndex, tarsel::CAL_ABORT);
    // Only CAL_NO_IO_OBJECT and CAL_DESTROYING_OBJECT give true. Every other result is reported
    // with its number and gives false.
    if (result == tarsel::CAL_NO_IO_OBJECT || result == tarsel::CAL_DESTROYING_OBJECT)
        return true;
    m_d.messages.report(TextId::None, m_d.messages.text(TextId::UnexpectedAbortResult) + ":  " + std::to_string(result),
                        ReportKind::Warning);
    return false;
}

std::vector<std::int16_t> CompassLink::calibrationReadings(int unitIndex)
{
    std::vector<std::int16_t> values;
    // Returns an empty vector while the link is down.
    if (tarsel::ITarselControl* ctl = control(unitIndex))
        ctl->GetCalibrationReadings(&values);
    return values;
}

void CompassLink::forceReset(int unitIndex)
{
    tarsel::ITarselControl* ctl = control(unitIndex);
    if (!ctl)
        return;
    // A single write with no retry. A timeout is reported quietly, and other failures are reported
    // only when resultText gives a text.
    const int result = ctl->PutCompassParameter(tarsel::ID_fForceReset, 1);
    appendCommLog(unitIndex);
    m_lastResult = result;
    if (result == kResultSuccess)
        return;
    const std::string text = resultText(result);
    if (!text.empty())
        m_d.messages.report(TextId::ResetFailed, "Error:  " + text,
                            result == kResultTimeout ? ReportKind::WarningQuiet : ReportKind::Warning);
}

bool CompassLink::writeOperatingMode(int unitIndex, int mode)
{
    tarsel::ITarselControl* ctl = control(unitIndex);
    if (!ctl)
        return false;
    // No retry here. The unit's mode changes only when the write succeeds.
    const int result = ctl->PutCompassParameter(tarsel::ID_fRunStop, mode);
    appendCommLog(unitIndex);
    m_lastResult = result;
    if (result == kResultSuccess) {
        unit(unitIndex).state.operatingMode = mode;
        return true;
    }
    const std::string text = resultText(result);
    if (!text.empty())
        m_d.messages.report(TextId::WriteModeFailed, "Error:  " + text,
                            result == kResultTimeout ? ReportKind::WarningQuiet : ReportKind::Warning);
    return false;
}

// ---- event dispatch ------------------------------------------------------------

void CompassLink::onSentence(int index, const SentenceData& data)
{
    const NmeaType type = typeOf(data);
    // Each type's flag flips on every arrival, so it is true on the 1st, 3rd, 5th sentence of that
    // type.
    bool& flag = m_alternation[static_cast<std::size_t>(type)];
    flag = !flag;
    const bool current = index == m_d.state.currentUnit;
    // The rate is read from the current unit's state, whatever index the sentence came from.
    const UnitState& st = unit(m_d.state.currentUnit).state;

    // Above 120 per minute the monitor shows every second sentence.
    if (m_monitor && current) {
        m_monitor->sentenceArrived(type);
        // For example, at an HPR rate of 240 per minute, the panel is updated on the 1st, 3rd and
        // 5th HPR sentences, while sentenceArrived still sees every one.
        if (st.rate(type) <= 120 || flag)
            m_monitor->updatePanel(data);
    }
    if (type == NmeaType::HPR && m_liveDisplay && current)
        m_liveDisplay->updateLiveDisplay(std::get<HprData>(data));
    if (tarsel::ITarselControl* ctl = control(index)) {
        // The comm log is fetched for every sentence, but it is written only when all sentences
        // are logged and the log is not reloading.
        std::string text = ctl->GetCommLog();
        if ((m_d.settings.logFlags & kLogAllSentences) && !m_d.log.reloading)
            m_d.log.write(text);
    }
    // Capture needs a capture object, capture switched on and this type's bit set in activeTypes.
    if (m_capture && m_d.capture.captureOn && (m_d.capture.activeTypes & typeBit(type)))
        m_capture->captureSentence(data, false);
}

void CompassLink::onCompassWasReset(int)
{
    // The first reset sets abortFlag and tells calibration. Later resets, while the flag stays
    // set, only show a notice, and only when not starting up and the main window is open.
    if (m_d.state.abortFlag) {
        if (!m_d.state.startingUp && m_d.state.windows.has(kWinMain))
            m_d.host.showNotice("Reset detected on compass.");
        return;
    }
    m_d.state.abortFlag = true;
    if (m_calibration)
        m_calibration->onCompassReset();
}

void CompassLink::onSerialAlert(int, int code)
{
    // Only the low byte picks the alert text, so 0x0102 and 0x0002 show the same notice.
    const std::string text = serialAlertText(code & 0xFF);
    if (!text.empty())
        m_d.host.showNotice(text);
}

void CompassLink::onStatistics(int)
{
    // Nothing here asks for statistics.
    m_d.messages.report(TextId::None, "Statistics event was fired unexpectedly.", ReportKind::Warning);
}

void CompassLink::onCalibProgress(int, std::int32_t state, std::int16_t numVectors, std::int32_t rotation,
                                  std::int16_t graphX, std::int16_t graphY, std::int16_t magH)
{
    // Without a calibration object, progress is logged as ignored.
    if (m_calibration)
        m_calibration->onCalibProgress(state, numVectors, rotation, graphX, graphY, magH);
    else
        m_d.log.write(m_d.messages.text(TextId::ProgressIgnored));
}

void CompassLink::onCalibResults(int, std::span<const std::int16_t> compData, std::span<const double> fitData)
{
    // Without a calibration object, results are logged as ignored.
    if (m_calibration)
        m_calibration->onCalibResults(compData, fitData);
    else
        m_d.log.write(m_d.messages.text(TextId::ResultsIgnored));
}

// ---- settings-model reads ------------------------------------------------------

bool readOperatingMode(CompassLink& link, int index)
{
    UnitState& st = link.unit(index).state;
    // Stop is set before the read, so a failed read leaves the unit in Stop.
    st.operatingMode = kModeStop;
    long value = 0;
    if (!link.readParameter(index, tarsel::ID_fRunStop, TextId::ReadModeFailed, value))
        return false;
    // Only 1 means run; any other value means stop.
    st.operatingMode = value == 1 ? kModeRun : kModeStop;
    return true;
}

bool readAngleUnits(CompassLink& link, int index)
{
    UnitState& st = link.unit(index).state;
    // Degrees is set before the read and kept if it fails; only 1 reads as degrees, and any other
    // value as mils.
    st.angleUnits = kAngleDegrees;
    long value = 0;
    if (!link.readParameter(index, tarsel::ID_fAnglesInDegrees, TextId::ReadAngleUnitsFailed, value))
        return false;
    st.angleUnits = value == 1 ? kAngleDegrees : kAngleMils;
    return true;
}

bool readNmeaRates(CompassLink& link, int index)
{
    // kErrorTexts[i] is the message for kRateOrder[i], and st.rates[i] takes that rate, so the
    // three must keep the same order.
    static constexpr std::array<TextId, 7> kErrorTexts{TextId::ReadCcdRateFailed, TextId::ReadHdgRateFailed, TextId::ReadHdtRateFailed, TextId::ReadHprRateFailed, TextId::ReadAsciiRateFailed, TextId::ReadRcdRateFailed, TextId::ReadXdrRateFailed};
    BusyScope busy(link.host());
    UnitState& st = link.unit(index).state;
    bool ok = true;
    // The loop stops at the first failed read; rates read before it are kept.
    for (std::size_t i = 0; ok && i < kRateOrder.size(); ++i) {
        long rate = 0;
        ok = link.readRate(index, kRateOrder[i], kErrorTexts[i], rate);
        if (ok)
            st.rates[i] = rate;
    }
    // Observers are told even when a read failed, so they see the partly updated rates.
    link.ratesChanged();
    return ok;
}

}  // namespace vantor
