#pragma once
// Which windows are loaded: one bit per window. Each window adds its bit when
// it loads and removes it when it unloads; other parts test the bits before
// they touch a window. The bit is also the window's tag, which names its
// [Window Information] key.

#include <cstdint>

namespace vantor {

enum WindowBit : std::uint32_t {
    kWinSplash = 1,
    kWinHidden = 2,
    kWinIntro = 4,
    kWinMain = 8,
    kWinAbout = 16,
    kWinCommLog = 32,
    kWinLiveDisplay = 64,
    kWinNmeaMonitor = 128,
    kWinTune = 256,
    kWinCalibration = 512,
    kWinCaptureOptions = 2048,
    kWinNotice = 262144,
    kWinExtended = 524288,
    kWinZReference = 1048576,
    kWinTuneLog = 2097152,
    kWinHiddenCompass = 33554432,
};

class OpenWindows {
public:
    void add(WindowBit bit) { m_bits |= bit; }
    void remove(WindowBit bit) { m_bits &= ~static_cast<std::uint32_t>(bit); }
    bool has(WindowBit bit) const { return (m_bits & bit) != 0; }
    void reset() { m_bits = 0; }
    std::uint32_t bits() const { return m_bits; }

private:
    std::uint32_t m_bits = 0;
};

}  // namespace vantor
