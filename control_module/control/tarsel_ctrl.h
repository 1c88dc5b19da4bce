#pragma once
// CTarselCtrl: the control behind ITarselControl.
//
// It owns the serial session (a CCompassIo, created once both CommPort and
// CommBaud are given and replaced when either changes), the averaging state
// and at most one calibration engine. Every member runs on the host's
// thread. The I/O thread's notifications come back through the host's
// dispatcher to onNotify(), which reads the newest values and fires the
// host's events.
//
// Re-entrancy: an event handler may call back into the control, change the
// port or release the control. Release() inside an event (or inside a call
// that fires events) is deferred until the outermost call returns; an engine
// or I/O object dropped while the engine is running goes once the engine's
// call has returned.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "averager.h"
#include "cal_engine.h"
#include "compass_io.h"
#include "tarsel/tarsel_control.h"

namespace tarsel {

class CTarselCtrl final : public ITarselControl,
                          private INotifyTarget,
                          private ICalEventSink,
                          private IRestorePrompt {
public:
    CTarselCtrl();
    ~CTarselCtrl();
    CTarselCtrl(const CTarselCtrl&) = delete;
    CTarselCtrl& operator=(const CTarselCtrl&) = delete;

    // Controls alive in this process (DllCanUnloadNow).
    static int liveObjects() { return s_live.load(); }

    // ITarselControl: properties.
    std::int16_t CommPort() const noexcept override;
    void SetCommPort(std::int16_t port) noexcept override;
    std::int32_t CommBaud() const noexcept override;
    void SetCommBaud(std::int32_t baud) noexcept override;
    bool AnglesX10() const noexcept override;
    void SetAnglesX10(bool tenths) noexcept override;
    std::int32_t FirmwareRev() const noexcept override;
    bool LogAll() const noexcept override;
    void SetLogAll(bool all) noexcept override;
    bool EnableNmeaEvent(eNmeaType type) const noexcept override;
    void SetEnableNmeaEvent(eNmeaType type, bool disable) noexcept override;
    std::int32_t ReadyState() const noexcept override { return kReadyStateLoading; }

    // ITarselControl: methods.
    eNmeaResult GetFirmwareVersion(std::string* pSignature, std::string* pName,
                                   std::string* pVersion) noexcept override;
    eNmeaResult GetNmeaRate(eNmeaType type, std::int32_t* pRate) noexcept override;
    eNmeaResult PutNmeaRate(eNmeaType type, std::int32_t rate) noexcept override;
    std::string GetCommLog() noexcept override;
    eNmeaResult GetCompassParameter(eKvxID dataID, std::int32_t* pLongValue) noexcept override;
    eNmeaResult PutCompassParameter(eKvxID dataID, std::int32_t longValue) noexcept override;
    eNmeaResult GetCCD(std::int16_t* pTanP, std::int16_t* pTanR, std::int16_t* pMagX, std::int16_t* pMagY,
                       std::int16_t* pMagZ, std::int16_t* pMagT, std::int16_t* pHeadingX10,
                       std::int16_t* pNoHeading) noexcept override;
    eNmeaResult GetHDT(std::int16_t* pHeadingX10, std::int16_t* pNoHeading) noexcept override;
    eNmeaResult GetHDG(std::int16_t* pHeadingX10, std::int16_t* pDeviationX10, std::int16_t* pVariationX10,
                       std::int16_t* pNoHeading) noexcept override;
    eNmeaResult GetRCD(std::int16_t* pTiltAp, std::int16_t* pTiltAm, std::int16_t* pTiltBp, std::int16_t* pTiltBm,
                       std::int16_t* pMagA, std::int16_t* pMagB, std::int16_t* pMagC, std::int16_t* pMagAsr,
                       std::int16_t* pMagBsr, std::int16_t* pMagCsr) noexcept override;
    eCalibrateState StartCalibrate(std::int16_t mode) noexcept override;
    eNmeaResult AverageRCD(std::int16_t count) noexcept override;
    eNmeaResult AverageCCD(std::int16_t count) noexcept override;
    eCalibrateState CalibrateCmd(std::int16_t command) noexcept override;
    eNmeaResult PutNmeaText(const char* cmdString, std::string* rspString) noexcept override;
    eNmeaResult GetNmeaStats(std::int32_t* pGoodSentenceCount, std::int32_t* pUnknownSentences,
                             std::int32_t* pBadChecksumCount, std::int32_t* pOrphanCharCount) noexcept override;
    std::int16_t GetHPR(std::int16_t* pHeadingX10, std::int16_t* pMagStatus, std::int16_t* pPitchX10,
                        std::int16_t* pPitchStatus, std::int16_t* pRollX10, std::int16_t* pRollStatus) noexcept override;
    std::int16_t GetXDR(std::int16_t* pPitchX10, std::int16_t* pRollX10, std::int16_t* pMagX, std::int16_t* pMagY,
                        std::int16_t* pMagZ, std::int16_t* pMagT, std::int16_t* pIncluded) noexcept override;
    void AboutBox() noexcept override;

    // ITarselControl: hosting.
    void SetClientSite(const TarselSite& site) noexcept override;
    void ShowPropertyPages() noexcept override;
    std::string PortOpenError() const noexcept override;
    std::string CalibrationError() const noexcept override;
    std::string CalibrationNote() const noexcept override;
    eCalibrateState GetCalibrationReadings(std::vector<std::int16_t>* values) noexcept override;
    void ResetState() noexcept override;
    void Release() noexcept override;

private:
    // Forwards the I/O thread's posts to the host's current dispatcher, so a
    // host can withdraw its dispatcher while a session runs.
    class SiteDispatcher final : public IDispatcher {
    public:
        void post(INotifyTarget* target, int kind) noexcept override;
        void retract(INotifyTarget* target) noexcept override;
        // Returns the dispatcher it replaces.
        IDispatcher* exchange(IDispatcher* dispatcher) noexcept;

    private:
        std::mutex m_mutex;
        IDispatcher* m_target = nullptr;
    };

    // Counts calls that may fire events, so that Release() from inside one
    // is carried out when the outermost returns.
    class Busy {
    public:
        explicit Busy(CTarselCtrl& c) : m_c(c) { ++m_c.m_depth; }
        ~Busy();
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        CTarselCtrl& m_c;
    };
    // Counts calls into the calibration engine.
    class InEngine {
    public:
        explicit InEngine(CTarselCtrl& c) : m_c(c) { ++m_c.m_engineDepth; }
        ~InEngine();
        InEngine(const InEngine&) = delete;
        InEngine& operator=(const InEngine&) = delete;

    private:
        CTarselCtrl& m_c;
    };

    // 0 when a guarded member may go on, else its result.
    int guard() const;
    // A request member's body, run only when guard() lets it and never
    // throwing: the body's result, guard()'s, or the internal failure.
    template <typename Body>
    int guarded(Body&& body) noexcept;
    // A guarded data query: asks for the sentence and, unless the caller's
    // wait ran out, hands its latest values (`latest` of the I/O object) to
    // `deliver`. The request's result.
    template <typename Data, typename Deliver>
    int queryData(int requestCode, Data (CCompassIo::*latest)() const, Deliver&& deliver) noexcept;
    bool openSession();
    void closeSession();
    void dropEngine();
    void keepCalibrationReport(const CCalEngine& engine);
    void flushRetired();
    void keepEndedSession();
    eNmeaResult readParam(int id, std::int32_t* value);
    eNmeaResult writeParam(int id, std::int32_t value);
    eNmeaResult writeRate(eNmeaType type, std::int32_t rate);
    void handleStats();

    template <typename Fire>
    void fire(Fire&& fire);

    // INotifyTarget (host's thread).
    void onNotify(int kind) override;
    // ICalEventSink: the engine's events, fired on as the control's.
    void calibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation, std::int16_t graphX,
                       std::int16_t graphY, std::int16_t magH) override;
    void calibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) override;
    // IRestorePrompt: the host's question, never throwing.
    Answer ask(const char* text) override;

    static std::atomic<int> s_live;

    TarselSite m_site;
    SiteDispatcher m_dispatcher;

    // The comm-log text: what the last GetCommLog returned, or the log an
    // ending session handed over.
    std::string m_commLog = kLogNoSession;
    // Log of ended sessions that no GetCommLog has returned yet.
    std::string m_endedSessions;
    std::string m_openError;
    std::string m_calError;  // the last engine's, once it has gone
    std::string m_calNote;

    std::int16_t m_commPort = 0;
    bool m_portGiven = false;
    std::int32_t m_commBaud = 0;
    bool m_baudGiven = false;

    CAverager m_averager;                        // outlives every I/O object it feeds
    std::unique_ptr<CCompassIo> m_io;
    std::unique_ptr<CCalEngine> m_cal;
    // An engine and I/O object dropped while the engine was running.
    std::unique_ptr<CCalEngine> m_retiredCal;
    std::unique_ptr<CCompassIo> m_retiredIo;

    int m_depth = 0;
    int m_engineDepth = 0;
    bool m_releasePending = false;
};

}  // namespace tarsel
