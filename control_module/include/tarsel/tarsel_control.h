#pragma once
// The Tarsel control as hosts see it: the dispatch interface `_DTarsel`
// (ITarselControl), the event interface `_DTarselEvents` (ITarselEvents, which
// the host implements), the UI service the host supplies for the about box,
// the property page and the restore question, and the identifiers of the type
// library TarselLib 2.5.
//
// Hosts never link the control. They create it at run time by its ProgID
// "Tarsel.TarselCtrl.1" through the loader (tarsel/loader.h) and release it
// when done:
//
//   tarsel::QueueDispatcher dispatcher;          // or a Qt host's dispatcher
//   MyEvents events;                             // : tarsel::ITarselEvents
//   tarsel::LoadStatus why;
//   tarsel::ControlHandle compass = tarsel::createControl(tarsel::kControlProgId, &why);
//   if (!compass) { report(why.message); return; }
//   compass->SetClientSite({&dispatcher, &events, &ui});   // first
//   compass->SetCommBaud(tarsel::KVX_BAUD_19200);
//   compass->SetCommPort(1);                     // the second of the two opens the port
//   std::string name;
//   if (compass->GetFirmwareVersion(nullptr, &name, nullptr) == tarsel::TUNE_SUCCESS) …
//   host.append(compass->GetCommLog());          // after every call
//
// Contract:
// - Threads. The control is apartment-threaded: create it, call every member
//   and release it on one thread, the host's. Events fire on that thread
//   only, from inside IDispatcher's delivery (QueueDispatcher::pump() or the
//   host's event loop), never from inside a control call and never from the
//   control's I/O thread.
// - Blocking. A method blocks its caller for at most its wait: 2 s for the
//   version, parameter, rate and text requests, 20 s for the data queries
//   (GetHDG …), 0.2 s for GetCommLog.
// - Results. Every method returns an eNmeaResult (calibration methods an
//   eCalibrateState); properties return fixed defaults while no port is open.
//   Nothing throws: every member is noexcept, and an exception thrown by a
//   host's event handler or UI service is caught and dropped by the control.
// - Strings. Text comes back in std::string objects that the caller owns;
//   the control keeps no reference to them. Out-pointers may be null: a null
//   pointer receives nothing.
// - Lifetime. Release() destroys the control (after its calibration engine
//   and its serial session). The objects of the client site must outlive the
//   control or be withdrawn with SetClientSite({}) first. A control released
//   from inside one of its own events goes when that event returns.
//
// Types follow the type library: `short` is std::int16_t, `long` is
// std::int32_t, BOOL is bool.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tarsel/dispatcher.h"
#include "tarsel/enums.h"
#include "tarsel/restore_prompt.h"

namespace tarsel {

// --- identifiers ----------------------------------------------------------

inline constexpr const char* kTypeLibName = "TarselLib";
inline constexpr const char* kTypeLibId = "{CD49463E-B8EE-4BBB-825B-40BDFBC978B1}";
inline constexpr const char* kTypeLibVersion = "2.5";
inline constexpr int kTypeLibMajor = 2;
inline constexpr int kTypeLibMinor = 5;
inline constexpr int kTypeLibLanguage = 0x409;
inline constexpr const char* kHelpFile = "Tarsel.hlp";

inline constexpr const char* kDispatchIid = "{17F3C165-DFD9-4D23-AA0D-4540CB80D649}";  // _DTarsel
inline constexpr const char* kEventsIid = "{D8A14D06-121F-4F30-9232-13B2C475B611}";    // _DTarselEvents

inline constexpr const char* kControlProgId = "Tarsel.TarselCtrl.1";
inline constexpr const char* kControlClsid = "{CCE6F549-1630-42DB-A3A5-FC75C95F4ABC}";
inline constexpr const char* kControlTypeName = "Tarsel Control";
inline constexpr std::uint32_t kControlMiscStatus = 0x20491;

inline constexpr const char* kPropPageProgId = "Tarsel.TarselPropPage.1";
inline constexpr const char* kPropPageClsid = "{42EDC52C-73CC-4238-9F61-55A93BF80D11}";
inline constexpr const char* kPropPageTypeName = "Tarsel Property Page";

// The only thing the control persists: its version, 2.5.
inline constexpr std::int32_t kPersistedVersion = 0x20005;

// Dispatch IDs of _DTarsel (positional, as in the type library).
enum class DispId : std::int32_t {
    CommPort = 1,
    CommBaud = 2,
    AnglesX10 = 3,
    FirmwareRev = 4,
    LogAll = 5,
    GetFirmwareVersion = 6,
    GetNmeaRate = 7,
    PutNmeaRate = 8,
    GetCommLog = 9,
    GetCompassParameter = 10,
    PutCompassParameter = 11,
    GetCCD = 12,
    GetHDT = 13,
    GetHDG = 14,
    GetRCD = 15,
    StartCalibrate = 16,
    AverageRCD = 17,
    AverageCCD = 18,
    CalibrateCmd = 19,
    PutNmeaText = 20,
    GetNmeaStats = 21,
    GetHPR = 22,
    GetXDR = 23,
    EnableNmeaEvent = 24,
    ReadyState = -525,
    AboutBox = -552,
};

// Dispatch IDs of _DTarselEvents.
enum class EventId : std::int32_t {
    CompassWasReset = 1,
    CompassSerialAlert = 2,
    RCD = 3,
    CCD = 4,
    HDG = 5,
    HDT = 6,
    Statistics = 7,
    CalibProgress = 8,
    CalibResults = 9,
    HPR = 10,
    ASCII = 11,
    XDR = 12,
    ReadyStateChange = -609,
};

// Sizes of the arrays the events carry.
inline constexpr int kStatChannels = 10;             // sStat records of a Statistics event
inline constexpr int kStatValues = 4 * kStatChannels;  // 16-bit values of statData
inline constexpr int kCompDataValues = 28;          // 16-bit values of CalibResults' compData
inline constexpr int kFitDataValues = 13;           // doubles of CalibResults' fitData

// The stock ready state: 1 (loading) from construction on; it never changes.
inline constexpr std::int32_t kReadyStateLoading = 1;

// --- the event interface (_DTarselEvents), implemented by the host ----------
//
// Every handler has an empty default, so a host overrides only what it
// handles. A sentence's event carries that sentence's values, captured as it
// arrived: the sentences of a burst fire one event each, oldest first, none
// lost or repeated (a host more than 64 sentences of one type behind loses
// the oldest); flags are widened to 16 bits and the HPR status
// arguments are character codes ('N', 'L', …). Array arguments are valid
// during the call only; copy what you keep.
class ITarselEvents {
public:
    // 1: the compass's status byte reported a reset (bit 6 or 7).
    virtual void CompassWasReset() {}
    // 2: the status byte has alert bits 0–5 set; `code` is the status byte.
    virtual void CompassSerialAlert(std::int16_t /*code*/) {}
    // 3
    virtual void RCD(std::int16_t /*tiltAp*/, std::int16_t /*tiltAm*/, std::int16_t /*tiltBp*/,
                     std::int16_t /*tiltBm*/, std::int16_t /*magA*/, std::int16_t /*magB*/, std::int16_t /*magC*/,
                     std::int16_t /*magAsr*/, std::int16_t /*magBsr*/, std::int16_t /*magCsr*/)
    {
    }
    // 4: tanP and tanR are tangents of pitch and roll × 32768.
    virtual void CCD(std::int16_t /*tanP*/, std::int16_t /*tanR*/, std::int16_t /*magX*/, std::int16_t /*magY*/,
                     std::int16_t /*magZ*/, std::int16_t /*magT*/, std::int16_t /*headingX10*/,
                     std::int16_t /*noHeading*/)
    {
    }
    // 5
    virtual void HDG(std::int16_t /*headingX10*/, std::int16_t /*deviationX10*/, std::int16_t /*variationX10*/,
                     std::int16_t /*noHeading*/)
    {
    }
    // 6
    virtual void HDT(std::int16_t /*headingX10*/, std::int16_t /*noHeading*/) {}
    // 7: an averaging run completed. `nmeaType` is NMEA_CCD or NMEA_RCD;
    // `statData` holds kStatValues values: ten sStat records (avg, max, min,
    // sixStdDev) in channel order (see AverageCCD/AverageRCD).
    virtual void Statistics(std::int32_t /*nmeaType*/, std::span<const std::int16_t> /*statData*/) {}
    // 8: calibration progress; `state` is an eCalibrateState.
    virtual void CalibProgress(std::int32_t /*state*/, std::int16_t /*numVectors*/, std::int32_t /*rotation*/,
                               std::int16_t /*graphX*/, std::int16_t /*graphY*/, std::int16_t /*magH*/)
    {
    }
    // 9: calibration results: kCompDataValues 16-bit values and kFitDataValues doubles.
    virtual void CalibResults(std::span<const std::int16_t> /*compData*/, std::span<const double> /*fitData*/) {}
    // 10: status arguments are the status characters' codes.
    virtual void HPR(std::int16_t /*headingX10*/, std::int16_t /*headingStatus*/, std::int16_t /*pitchX10*/,
                     std::int16_t /*pitchStatus*/, std::int16_t /*rollX10*/, std::int16_t /*rollStatus*/)
    {
    }
    // 11: the heading-only output; 9999 when the compass has no heading.
    virtual void ASCII(std::int16_t /*headingX10*/) {}
    // 12: `dataPresent` says which values the sentence carried (0x01 pitch,
    // 0x02 roll, 0x04 magX, 0x08 magY, 0x10 magZ, 0x20 magT); the others
    // are the previous ones.
    virtual void XDR(std::int16_t /*pitchX10*/, std::int16_t /*rollX10*/, std::int16_t /*magX*/,
                     std::int16_t /*magY*/, std::int16_t /*magZ*/, std::int16_t /*magT*/,
                     std::int16_t /*dataPresent*/)
    {
    }
    // -609: declared by the type library, never fired.
    virtual void ReadyStateChange() {}

protected:
    ~ITarselEvents() = default;
};

// --- the UI service, supplied by the host -----------------------------------
//
// The control has no windows of its own. When it must show something it asks
// the host, which shows it in its own toolkit (or prints it, or answers it).
// Called on the host's thread from inside a control call.

// The modal about dialog (a 260 × 55 dialog-unit box): the control's icon,
// two lines and an OK button.
struct AboutBoxInfo {
    const char* title;        // "About Tarsel Control"
    const char* productLine;  // "Tarsel Control, Version 2.5"
    const char* noticeLine;   // the maker's notice
    int widthDlu;             // 260
    int heightDlu;            // 55
};

// The control's one property page: an empty 250 × 62 dialog-unit page.
struct PropertyPageInfo {
    const char* progId;    // "Tarsel.TarselPropPage.1"
    const char* clsid;     // kPropPageClsid
    const char* typeName;  // "Tarsel Property Page"
    const char* caption;   // "General"
    const char* helpText;  // "Names to appear in the control"
    const char* helpFile;  // "Tarsel.HLP"
    int widthDlu;          // 250
    int heightDlu;         // 62
};

class ITarselUi : public IRestorePrompt {
public:
    // AboutBox(): shows the about box; returns when it is closed.
    virtual void ShowAboutBox(const AboutBoxInfo& about) = 0;
    // ShowPropertyPages(): shows the property page in the host's property frame.
    virtual void ShowPropertyPage(const PropertyPageInfo& page) = 0;
    // IRestorePrompt::ask(text): "Error Restoring Compass Settings" with a stop
    // icon and Retry/Cancel, when the compass's settings cannot be put back
    // after a calibration.
};

// What the host gives the control before it sets CommBaud and CommPort. All
// three may be null: without a dispatcher no event is delivered (and an
// averaging run never completes), without an event sink events go nowhere,
// without a UI service AboutBox shows nothing and a failed restore counts as
// Cancel.
struct TarselSite {
    IDispatcher* dispatcher = nullptr;
    ITarselEvents* events = nullptr;
    ITarselUi* ui = nullptr;
};

// --- the dispatch interface (_DTarsel) ----------------------------------------
//
// "Guarded" below: without an I/O object (no port open) the member returns
// TUNE_NO_IO_OBJECT, and once the I/O thread has ended (the port went away)
// TUNE_THREAD_EXIT_ERROR, before anything else. A request that the I/O
// thread does not finish within the caller's wait returns TUNE_EVENT_ERR; a
// compass that does not answer in time gives TUNE_TIMEOUT.
class ITarselControl {
public:
    // ---- properties

    // 1. The port number when one was given, else 0. Putting it (or
    // CommBaud) stores the value; once both are given the I/O object is
    // (re)created and the port opened. A port that cannot be opened leaves no
    // I/O object and reads back as 0 (PortOpenError() says why). Putting the
    // value already given does nothing. Port numbers become devices through
    // the port map (docs/file-locations.md).
    virtual std::int16_t CommPort() const noexcept = 0;
    virtual void SetCommPort(std::int16_t port) noexcept = 0;
    // 2. The baud rate when one was given, else 0 (eBaudRates; not checked).
    // 600 or less opens at 2400 baud with the line held in break until the
    // first request.
    virtual std::int32_t CommBaud() const noexcept = 0;
    virtual void SetCommBaud(std::int32_t baud) noexcept = 0;
    // 3. True while angles travel in tenths of a degree (false: mils); true
    // without an I/O object. Putting it without an I/O object is ignored.
    virtual bool AnglesX10() const noexcept = 0;
    virtual void SetAnglesX10(bool tenths) noexcept = 0;
    // 4. The firmware revision from the last version reply (Rev 2.05 → 205);
    // −1 without an I/O object. Read-only.
    virtual std::int32_t FirmwareRev() const noexcept = 0;
    // 5. Whether every received sentence goes to the communication log, not
    // only replies; false without an I/O object, where putting it is ignored.
    virtual bool LogAll() const noexcept = 0;
    virtual void SetLogAll(bool all) noexcept = 0;
    // 24. Indexed by eNmeaType: true (NMEA_DISABLE_EVENT) while that
    // sentence's event is switched off. False without an I/O object or for a
    // type outside 0–6, where putting it is ignored.
    virtual bool EnableNmeaEvent(eNmeaType type) const noexcept = 0;
    virtual void SetEnableNmeaEvent(eNmeaType type, bool disable) noexcept = 0;
    // −525. The stock ready state: always kReadyStateLoading.
    virtual std::int32_t ReadyState() const noexcept = 0;

    // ---- methods

    // 6. Guarded. Asks for the version line (2 s); on success each non-null
    // pointer receives the whole reply line, the name and the version.
    virtual eNmeaResult GetFirmwareVersion(std::string* pSignature, std::string* pName,
                                           std::string* pVersion) noexcept = 0;
    // 7. Guarded. A type outside 0–6: TUNE_NUL_PTR. Reads the type's rate
    // index and gives sentences per minute from the rate table (indices 25
    // and above read as −1).
    virtual eNmeaResult GetNmeaRate(eNmeaType type, std::int32_t* pRate) noexcept = 0;
    // 8. Guarded. A type outside 0–6: TUNE_NUL_PTR. Writes the first rate
    // index whose table entry is `rate`; a rate not in the table gives
    // TUNE_DATA_BAD and sends nothing. After the write the type's event is
    // disabled for rate 0 and enabled otherwise, whatever the write's result.
    virtual eNmeaResult PutNmeaRate(eNmeaType type, std::int32_t rate) noexcept = 0;
    // 9. The communication log written since the previous call (0.2 s wait),
    // or "Error: No IO Object", "Error: IO Thread Terminated",
    // "Error: IO Thread Not Responding".
    virtual std::string GetCommLog() noexcept = 0;
    // 10. Guarded. Reads one parameter (2 s): zero-extended from 16 bits for
    // unsigned-word rows, sign-extended otherwise. An ID outside 0–80:
    // TUNE_ADR_BAD, nothing sent.
    virtual eNmeaResult GetCompassParameter(eKvxID dataID, std::int32_t* pLongValue) noexcept = 0;
    // 11. Guarded. Writes the low 16 bits of `longValue` (2 s). An ID outside
    // 0–80: TUNE_ADR_BAD, nothing sent.
    virtual eNmeaResult PutCompassParameter(eKvxID dataID, std::int32_t longValue) noexcept = 0;
    // 12–15, 22, 23. Guarded. Query one sentence (up to 20 s). When the I/O
    // thread finished the request, every non-null pointer receives the latest
    // values of that sentence type, whatever the result (so a time-out still
    // delivers the previous values).
    virtual eNmeaResult GetCCD(std::int16_t* pTanP, std::int16_t* pTanR, std::int16_t* pMagX, std::int16_t* pMagY,
                               std::int16_t* pMagZ, std::int16_t* pMagT, std::int16_t* pHeadingX10,
                               std::int16_t* pNoHeading) noexcept = 0;
    virtual eNmeaResult GetHDT(std::int16_t* pHeadingX10, std::int16_t* pNoHeading) noexcept = 0;
    virtual eNmeaResult GetHDG(std::int16_t* pHeadingX10, std::int16_t* pDeviationX10, std::int16_t* pVariationX10,
                               std::int16_t* pNoHeading) noexcept = 0;
    virtual eNmeaResult GetRCD(std::int16_t* pTiltAp, std::int16_t* pTiltAm, std::int16_t* pTiltBp,
                               std::int16_t* pTiltBm, std::int16_t* pMagA, std::int16_t* pMagB, std::int16_t* pMagC,
                               std::int16_t* pMagAsr, std::int16_t* pMagBsr, std::int16_t* pMagCsr) noexcept = 0;
    // 16. Starts a calibration in `mode` (eCalibrateModes, or the undeclared
    // modes 1, 3, 6); returns an eCalibrateState: CAL_NO_IO_OBJECT without an
    // I/O object (mode 3, which processes a file, needs none), 28 once the
    // I/O thread has ended, the running engine's state when one exists,
    // CAL_SETUP_ERR when the compass could not be switched.
    virtual eCalibrateState StartCalibrate(std::int16_t mode) noexcept = 0;
    // 17. Guarded. Averages RCD sentences. `count` ≥ 2 first writes 1 to
    // ID_fSendTiltRef (extended tilt data) and averages `count` sentences;
    // `count` ≤ −2 averages −count sentences and leaves the flag alone. The
    // RCD rate goes to 825 per minute; Statistics fires when the run is done,
    // and the sentence is switched off again (rate 0, event disabled).
    // |count| below 2 cannot give statistics: TUNE_DATA_BAD, nothing sent.
    virtual eNmeaResult AverageRCD(std::int16_t count) noexcept = 0;
    // 18. Guarded. Averages `count` (≥ 2) CCD sentences, as AverageRCD.
    // Channels: tanP, tanR, magX, magY, magZ, magT, heading, and three
    // unused records (max −32768, min 32767). The first three sentences after
    // the start are skipped.
    virtual eNmeaResult AverageCCD(std::int16_t count) noexcept = 0;
    // 19. A calibration command (eCalibrateCmd); returns an eCalibrateState:
    // CAL_NO_IO_OBJECT without an I/O object, a live I/O thread or an engine;
    // CAL_DESTROYING_OBJECT for CAL_ABORT (the compass's settings are put
    // back); CAL_COMMAND_ASSERTED, CAL_BAD_COMMAND or CAL_SAMPLE_ERROR.
    virtual eCalibrateState CalibrateCmd(std::int16_t command) noexcept = 0;
    // 20. Guarded. Sends `cmdString` (84 characters at most; the checksum is
    // added). A null text: TUNE_DATA_BAD. On success `rspString` receives the
    // reply line of a '#' query, otherwise the text sent.
    virtual eNmeaResult PutNmeaText(const char* cmdString, std::string* rspString) noexcept = 0;
    // 21. The frame counters of the session: frames taken, unknown sentences,
    // bad checksums, orphan characters. TUNE_NO_IO_OBJECT without an I/O
    // object; TUNE_SUCCESS otherwise, even after the I/O thread ended.
    virtual eNmeaResult GetNmeaStats(std::int32_t* pGoodSentenceCount, std::int32_t* pUnknownSentences,
                                     std::int32_t* pBadChecksumCount, std::int32_t* pOrphanCharCount) noexcept = 0;
    // 22. As GetCCD for HPR (declared result short).
    virtual std::int16_t GetHPR(std::int16_t* pHeadingX10, std::int16_t* pMagStatus, std::int16_t* pPitchX10,
                                std::int16_t* pPitchStatus, std::int16_t* pRollX10,
                                std::int16_t* pRollStatus) noexcept = 0;
    // 23. As GetCCD for XDR; `pIncluded` receives the presence mask
    // (declared result short).
    virtual std::int16_t GetXDR(std::int16_t* pPitchX10, std::int16_t* pRollX10, std::int16_t* pMagX,
                                std::int16_t* pMagY, std::int16_t* pMagZ, std::int16_t* pMagT,
                                std::int16_t* pIncluded) noexcept = 0;
    // −552. Shows the about box through the host's UI service.
    virtual void AboutBox() noexcept = 0;

    // ---- hosting (not part of the type library)

    // The host's dispatcher, event sink and UI service. Call it first; a new
    // dispatcher reaches the next I/O object (the next CommPort/CommBaud).
    virtual void SetClientSite(const TarselSite& site) noexcept = 0;
    // The "Properties" verb: asks the UI service to show the property page.
    virtual void ShowPropertyPages() noexcept = 0;
    // Why the last attempt to open the port failed (for example "permission
    // denied: join the group dialout"); empty after a successful open.
    virtual std::string PortOpenError() const noexcept = 0;
    // Why the last calibration gave no results or could not write its
    // matrix or results file (for example "RawCalData.txt, line 3: \"nan\"
    // is not a whole number", "too few records: 1 read, at least 10
    // needed"); empty when it went well. CalibrationNote(): what a host
    // should still tell of a run that went well ("used the first 1700 of
    // 200000 records"). Both refer to the running engine, or else to the
    // last one.
    virtual std::string CalibrationError() const noexcept { return {}; }
    virtual std::string CalibrationNote() const noexcept { return {}; }
    // The readings of the running calibration as offline processing reads
    // them from a raw data file: five values a reading (tanP tanR magX magY
    // magZ, signs as the CCD sentence carries them), the ones the fit uses —
    // the kept vectors of a 3D run, the records of a continuous run, one
    // averaged reading per sample point of a sample run (none in the
    // vertical-reference mode). Written to a file, they give the same fit
    // offline. Returns the engine's state, or CAL_NO_IO_OBJECT and nothing
    // without an engine: a host that wants the readings of the results takes
    // them in its CalibResults handler, before CAL_ABORT.
    virtual eCalibrateState GetCalibrationReadings(std::vector<std::int16_t>* values) noexcept
    {
        if (values)
            values->clear();
        return CAL_NO_IO_OBJECT;
    }
    // Initialises the control anew: the calibration engine and the I/O object
    // go (closing the port), CommPort and CommBaud read 0 again; the
    // communication log keeps the session that ended.
    virtual void ResetState() noexcept = 0;
    // Destroys the control: calibration engine first, then the I/O object.
    virtual void Release() noexcept = 0;

protected:
    ~ITarselControl() = default;
};

// The texts of the about box and the property page.
inline constexpr const char* kAboutTitle = "About Tarsel Control";
inline constexpr const char* kAboutProductLine = "Tarsel Control, Version 2.5";
inline constexpr const char* kPropPageCaption = "General";
inline constexpr const char* kPropPageHelpText = "Names to appear in the control";
inline constexpr const char* kPropPageHelpFile = "Tarsel.HLP";

// GetCommLog's texts when it cannot copy the log.
inline constexpr const char* kLogNoIoObject = "Error: No IO Object";
inline constexpr const char* kLogThreadTerminated = "Error: IO Thread Terminated";
inline constexpr const char* kLogThreadNotResponding = "Error: IO Thread Not Responding";
// The communication log of a control that never opened a port.
inline constexpr const char* kLogNoSession = "No Communication Session Started";

// Sentences per minute of each compass rate index (GetNmeaRate, PutNmeaRate).
inline constexpr std::int32_t kRateTable[] = {0,   1,   2,   3,   6,   12,  20, 30, 60, 120, 180, 300, 413,
                                              600, 825, 1200, 206, 118, 59, 31, 15, 8,  4,  2,   1};
inline constexpr int kRateIndexCount = 25;

// Rate of a compass rate index; −1 for an index outside the table.
inline constexpr std::int32_t rateOfIndex(long index)
{
    return index >= 0 && index < kRateIndexCount ? kRateTable[index] : -1;
}

// The first rate index giving `rate` sentences per minute; −1 when none does.
inline constexpr int indexOfRate(std::int32_t rate)
{
    for (int i = 0; i < kRateIndexCount; ++i)
        if (kRateTable[i] == rate)
            return i;
    return -1;
}

// The compass parameter that holds the rate index of a sentence type.
inline constexpr eKvxID rateParameter(eNmeaType type)
{
    switch (type) {
    case NMEA_HDG: return ID_cHDGrateIndex;
    case NMEA_HDT: return ID_cHDTrateIndex;
    case NMEA_XDR: return ID_cXDRrateIndex;
    case NMEA_HPR: return ID_cHPRrateIndex;
    case NMEA_CCD: return ID_cCCDrateIndex;
    case NMEA_ASCII: return ID_cASCIIrateIndex;
    case NMEA_RCD: return ID_cRCDrateIndex;
    }
    return ID_cHDGrateIndex;
}

}  // namespace tarsel
