#pragma once
// CCompassIo: the serial session with one compass.
//
// It opens and configures the port, runs the I/O thread that sends requests
// and parses everything the compass sends, keeps the communication log, and
// hands unsolicited data to the host's thread through the host's dispatcher.
//
// The control's thread talks to the I/O thread through one request slot and
// two auto-reset events: it stores a request, signals, and waits for "done"
// with a time-out. The I/O thread sleeps in the port's wait until a request
// arrives or bytes are readable, so replies and sentences are handled as
// soon as their last byte is in, and an idle session costs nothing.
//
// Every request is numbered; a "done" left over from a request whose caller
// gave up never completes a later request, which waits for its own.
//
// Threading: construction, destruction and every call below run on the
// control's (host's) thread unless marked "I/O thread". Getters of the latest
// values may run while the I/O thread stores new ones; each returns one
// sentence's values, never a mix of two.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "comm_log.h"
#include "event_ring.h"
#include "frame_cutter.h"
#include "io_codes.h"
#include "param_table.h"
#include "platform/auto_reset_event.h"
#include "platform/clock.h"
#include "platform/serial_port.h"
#include "replies.h"
#include "sentences.h"
#include "tarsel/dispatcher.h"
#include "tarsel/enums.h"

namespace tarsel {

// Receives the CCD sentences of a calibration in the I/O thread (the
// calibration engine's collector); NOTIFY_CALIB follows each.
class ICcdCollector {
public:
    virtual void collect(const CcdData& ccd) = 0;

protected:
    ~ICcdCollector() = default;
};

// Averaging runs, fed in the I/O thread with the sentences they take
// instead of their events.
class ISentenceAverager {
public:
    virtual bool averaging(SentenceType type) const = 0;
    // True when the run is complete and NOTIFY_STATS should be posted.
    virtual bool add(const CcdData& ccd) = 0;
    virtual bool add(const RcdData& rcd) = 0;

protected:
    ~ISentenceAverager() = default;
};

struct CompassIoOptions {
    int commPort = 0;   // port number, through the port map
    long commBaud = 0;  // 600 or less: 2400 baud with the line held in break
    IDispatcher* dispatcher = nullptr;
    INotifyTarget* notifyTarget = nullptr;  // gets every notification on the host's thread
    // Receives the session's log when the session ends (the control's comm-log text).
    std::string* commLogText = nullptr;
    // Time stamps of the log; time-outs always run on the steady clock.
    const platform::Clock* clock = nullptr;
};

struct FirmwareInfo {
    std::string signature;  // the whole reply line
    std::string name;
    std::string version;
    std::int16_t firmwareRev = 0;
};

struct StreamCounters {
    std::uint32_t framesTaken = 0;
    std::uint16_t unknownSentences = 0;
    std::uint16_t badChecksums = 0;
    std::uint16_t orphanChars = 0;
    // '#' replies that answered no waiting request (late, or another's).
    std::uint16_t strayReplies = 0;
    // Bare headings dropped because their event is off.
    std::uint16_t droppedHeadings = 0;
};

class CCompassIo : private IFrameSink {
public:
    static constexpr std::size_t kReceiveBufferSize = FrameSplitter::kCapacity;
    // Sentences of one type the host may fall behind before the oldest go.
    static constexpr std::size_t kEventRingSize = 64;

    // Opens the session; afterwards threadState() is THREAD_NO_PORT when the
    // port could not be opened or configured (openError() says why).
    explicit CCompassIo(const CompassIoOptions& options);
    // Stops the thread and closes the session.
    virtual ~CCompassIo();
    CCompassIo(const CCompassIo&) = delete;
    CCompassIo& operator=(const CCompassIo&) = delete;

    int threadState() const { return m_threadState.load(); }
    const std::string& openError() const { return m_openError; }
    const std::string& devicePath() const { return m_devicePath; }

    // The request handshake: stores the request, signals the I/O thread and
    // waits up to `waitMs` for it to finish; a wait that times out stores
    // TUNE_EVENT_ERR. Returns the result as the control reads it (16 bits).
    // With the thread ended it answers TUNE_THREAD_EXIT_ERROR without asking.
    int request(int code, int arg, int waitMs);
    // The same without the thread-state check (the calibration engine's own requests).
    int handshake(int code, int arg, int waitMs);
    int result() const { return static_cast<std::int16_t>(m_result.load()); }

    // REQ_COPY_LOG: true with the log written since the previous copy, false
    // when the thread did not answer within 200 ms.
    bool copyLog(std::string& out);

    // Parameter rows: the value a REQ_PUT_PARAM writes, the value a REQ_GET_PARAM read.
    ParamValues& params() { return m_params; }
    const ParamValues& params() const { return m_params; }

    // The text REQ_TEXT sends; after a '#' query it holds the reply line.
    void setCommandText(std::string_view text);
    std::string commandText() const;

    // Latest values of each sentence type.
    HdgData hdg() const;
    HdtData hdt() const;
    XdrData xdr() const;
    HprData hpr() const;
    CcdData ccd() const;
    RcdData rcd() const;
    std::int16_t asciiHeading() const;

    // The values of the unsolicited sentences whose notifications were
    // posted, oldest first (event_ring.h): false when every one has been
    // taken. The host's handler of NOTIFY_HDG … NOTIFY_ASCII takes them all.
    bool takeHdgEvent(HdgData& out);
    bool takeHdtEvent(HdtData& out);
    bool takeXdrEvent(XdrData& out);
    bool takeHprEvent(HprData& out);
    bool takeCcdEvent(CcdData& out);
    bool takeRcdEvent(RcdData& out);
    bool takeAsciiEvent(std::int16_t& out);
    // Event values lost because the host fell more than kEventRingSize behind.
    std::uint32_t eventsOverwritten() const;
    FirmwareInfo firmware() const;
    std::int16_t firmwareRev() const;
    std::uint8_t statusByte() const;
    bool wasReset() const;
    StreamCounters counters() const;

    bool anglesX10() const { return m_anglesX10.load(); }
    void setAnglesX10(bool on) { m_anglesX10.store(on); }
    bool logAll() const { return m_logAll.load(); }
    void setLogAll(bool on) { m_logAll.store(on); }
    // Per eNmeaType: true suppresses the event of unsolicited sentences of that type.
    bool eventDisabled(int nmeaType) const;
    void setEventDisabled(int nmeaType, bool disabled);
    bool sampleMode() const { return m_sampleMode.load(); }
    bool decimalRadix() const { return m_decimalRadix.load(); }
    int sampleModeTimeoutMs() const { return m_sampleTimeoutMs.load(); }
    bool breakHeld() const { return m_breakHeld.load(); }

    // The calibration engine's collector: while attached, unsolicited CCD
    // sentences go to it instead of the CCD event. Detaching waits until the
    // I/O thread is out of collect(), so the collector may be deleted then.
    void attachCollector(ICcdCollector* collector);
    void detachCollector() { attachCollector(nullptr); }
    bool hasCollector() const;
    void setAverager(ISentenceAverager* averager);

private:
    void threadMain();
    void handleRequest();
    void processRequest(int code, int arg);
    void serviceLine(bool readable, bool hangUp);
    void receive(std::size_t waiting);
    // IFrameSink: what the receive buffer gives up.
    void onOrphans(std::string_view text) override;
    void onBadChecksum() override;
    void onFrame(FrameType type, std::string_view frame, std::size_t star) override;
    void handleFrame(FrameType type, std::string_view frame, std::size_t star);
    void handleReply(int state, std::string_view frame, std::size_t star);
    void handleSentence(std::string_view frame, std::size_t star);
    void applyParamSideEffects(int id, std::int16_t value);
    void applyStatus(StatusByte status);
    void portLost();
    void post(int kind);
    // Captures the values of the sentence a notification is about, then posts it.
    template <typename T, std::size_t N>
    void postEvent(int kind, EventRing<T, N>& ring, const T& values);
    enum class Exchange { Done, TimedOut, ThreadEnded };
    Exchange exchange(int code, int arg, int waitMs);

    // Set at construction, read-only afterwards.
    IDispatcher* m_dispatcher;
    INotifyTarget* m_target;
    std::string* m_commLogText;
    const platform::Clock& m_clock;
    std::string m_openError;
    std::string m_devicePath;

    // Owned by the I/O thread once it runs (by the host's thread before and after).
    platform::SerialPort m_port;
    CommLog m_log;
    FrameSplitter m_rx;
    char m_tx[100];
    int m_activeArg = 0;          // argument of the request being answered
    bool m_pendingRequest = false;  // a request event arrived during a reply wait

    // The handshake.
    platform::AutoResetEvent m_requestEvent;
    platform::AutoResetEvent m_doneEvent;
    std::atomic<int> m_reqCode{0};
    std::atomic<int> m_reqArg{0};
    std::atomic<std::uint32_t> m_reqSeq{0};
    std::atomic<std::uint32_t> m_doneSeq{0};
    std::uint32_t m_lastSeq = 0;  // host thread
    std::atomic<int> m_result{TUNE_NO_IO_OBJECT};
    std::atomic<int> m_threadState{THREAD_IDLE};
    std::atomic<bool> m_abort{false};
    std::atomic<bool> m_threadEnded{false};
    std::thread m_thread;

    // Flags shared by both threads.
    std::atomic<bool> m_logAll{true};
    std::atomic<bool> m_eventDisabled[kNmeaTypeCount] = {};
    std::atomic<bool> m_anglesX10{true};
    std::atomic<bool> m_sampleMode{true};
    std::atomic<bool> m_decimalRadix{true};
    std::atomic<int> m_sampleTimeoutMs{kInitialSampleTimeoutMs};
    std::atomic<bool> m_breakHeld{false};

    std::atomic<std::uint32_t> m_framesTaken{0};
    std::atomic<std::uint16_t> m_unknownSentences{0};
    std::atomic<std::uint16_t> m_badChecksums{0};
    std::atomic<std::uint16_t> m_orphanChars{0};
    std::atomic<std::uint16_t> m_strayReplies{0};
    std::atomic<std::uint16_t> m_droppedHeadings{0};

    ParamValues m_params;

    mutable std::mutex m_valuesMutex;
    HdgData m_hdg;
    HdtData m_hdt;
    XdrData m_xdr;
    HprData m_hpr;
    CcdData m_ccd;
    RcdData m_rcd;
    std::int16_t m_asciiHeading = 0;
    EventRing<HdgData, kEventRingSize> m_hdgEvents;
    EventRing<HdtData, kEventRingSize> m_hdtEvents;
    EventRing<XdrData, kEventRingSize> m_xdrEvents;
    EventRing<HprData, kEventRingSize> m_hprEvents;
    EventRing<CcdData, kEventRingSize> m_ccdEvents;
    EventRing<RcdData, kEventRingSize> m_rcdEvents;
    EventRing<std::int16_t, kEventRingSize> m_asciiEvents;
    FirmwareInfo m_firmware;
    std::uint8_t m_statusByte = 0;
    bool m_wasReset = false;

    mutable std::mutex m_textMutex;
    std::string m_commandText;
    std::string m_copiedLog;

    mutable std::mutex m_hookMutex;
    ICcdCollector* m_collector = nullptr;
    ISentenceAverager* m_averager = nullptr;
};

}  // namespace tarsel
