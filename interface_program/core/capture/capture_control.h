#pragma once
// Capture is started and stopped through this; the capture engine provides it.

namespace vantor {

class CaptureControl {
public:
    virtual ~CaptureControl() = default;
    // True when capture is now on.
    virtual bool startCapture() = 0;
    virtual void stopCapture() = 0;
};

}  // namespace vantor
