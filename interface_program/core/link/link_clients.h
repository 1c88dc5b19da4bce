#pragma once
// What the compass link needs from the rest of the program, and the windows
// that receive the compass's events.
//
// The link owns the event dispatch. A window that wants sentences registers
// itself with the link when it opens and withdraws when it closes; "the
// monitor is open" is exactly "a monitor client is registered". Later windows
// (the live display, the NMEA monitor, capture, calibration) implement these
// interfaces; nothing in the link changes when they arrive.

#include <cstdint>
#include <span>
#include <string>

#include "core/link/sentence_data.h"

namespace vantor {

// Services of the windowed program that the link calls.
class LinkHost {
public:
    virtual ~LinkHost() = default;
    // Lets pending window events run (events of the control among them).
    virtual void processEvents() = 0;
    // The hourglass pointer, nested: each push is matched by a pop.
    virtual void pushBusyCursor() = 0;
    virtual void popBusyCursor() = 0;
    // ShowNotice: a text for the notice window.
    virtual void showNotice(const std::string& text) = 0;
    // RefreshCommandStates of the main window.
    virtual void refreshCommandStates() = 0;
    // Ends the program (after the I/O thread has died).
    virtual void shutdown() = 0;
    // Whether the intro dialog is open (changes how a dead I/O thread is told).
    virtual bool introOpen() const = 0;
};

// The NMEA monitor: one panel per sentence type.
class MonitorClient {
public:
    virtual ~MonitorClient() = default;
    // The sentences a panel shows (above 120 per minute every second one).
    virtual void updatePanel(const SentenceData& data) = 0;
    // Every unsolicited sentence, before the thinning, for the rate measured.
    virtual void sentenceArrived(NmeaType) {}
};

// Told when the output rates in UnitState changed: a window wrote one (the
// live display switching HPR on, the tune or extended-settings window), or
// the unit's rates were read again. Any number may listen.
class RatesObserver {
public:
    virtual ~RatesObserver() = default;
    virtual void ratesChanged() = 0;
};

// The live attitude display, driven by HPR sentences.
class LiveDisplayClient {
public:
    virtual ~LiveDisplayClient() = default;
    virtual void updateLiveDisplay(const HprData& data) = 0;
};

// Capture of sentences to files; called for each sentence of a type being
// captured while capture is on.
class CaptureClient {
public:
    virtual ~CaptureClient() = default;
    virtual void captureSentence(const SentenceData& data, bool queried) = 0;
};

// The calibration and Z-reference windows.
class CalibrationClient {
public:
    virtual ~CalibrationClient() = default;
    virtual void onCalibProgress(std::int32_t state, std::int16_t numVectors, std::int32_t rotation,
                                 std::int16_t graphX, std::int16_t graphY, std::int16_t magH) = 0;
    virtual void onCalibResults(std::span<const std::int16_t> compData, std::span<const double> fitData) = 0;
    // The compass reset while the program was not already stopping.
    virtual void onCompassReset() = 0;
};

// Pushes the hourglass for a scope.
class BusyScope {
public:
    explicit BusyScope(LinkHost& host) : m_host(host) { host.pushBusyCursor(); }
    ~BusyScope() { m_host.popBusyCursor(); }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    LinkHost& m_host;
};

}  // namespace vantor
