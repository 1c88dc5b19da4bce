#pragma once
// Capture as the windows see it: start, stop, the state, and a notice to
// every interested window when the state or the entries change.
//
// The capture engine (capture_engine.h) provides it; the main window's
// Capture command, the tune window's capture box and the options window use
// it. Capture can also stop by itself (every count limit reached, a write
// error on the last type being captured), so a window that shows the state
// registers as a CaptureObserver instead of assuming it knows.
//
// Entries (CaptureSpecs) are edited in place by the tune window (enabled,
// count) and the options window (append, series, file); the window that
// changed them calls entriesChanged() so the other one shows them.

#include "core/link/sentence_data.h"

namespace vantor {

class CaptureObserver {
public:
    virtual ~CaptureObserver() = default;
    // Capture started or stopped, by a command or by itself.
    virtual void captureStateChanged(bool on) = 0;
    // An entry's settings changed (enabled, count limit, append, series, file).
    virtual void captureEntriesChanged() {}
};

class CaptureControl {
public:
    virtual ~CaptureControl() = default;
    // StartCapture: true when capture is now on. Reports why not otherwise.
    virtual bool startCapture() = 0;
    // StopCapture: closes every capture file.
    virtual void stopCapture() = 0;
    virtual bool isCapturing() const = 0;
    // A sentence the user queried: captured when capture is on and its type
    // is being captured (queried HDG and HDT follow the angle rule).
    virtual void captureQueried(const SentenceData& data) = 0;

    // Observers are told until they withdraw; a window registers in its
    // load and withdraws in its unload.
    virtual void addObserver(CaptureObserver* observer) = 0;
    virtual void removeObserver(CaptureObserver* observer) = 0;
    // Tells every observer that entries changed (call after editing them).
    virtual void entriesChanged() = 0;
};

}  // namespace vantor
