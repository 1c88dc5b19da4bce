#pragma once
// The child windows of the main window: their bits, captions, default sizes
// and the windows that may not be open together.

#include <array>
#include <optional>

#include "core/config/open_windows.h"
#include "core/texts/text_ids.h"

namespace vantor {

enum class ChildKind {
    LiveDisplay,
    NmeaMonitor,
    CaptureOptions,
    CommLog,
    TuneLog,
    Tune,
    Calibration,
    ZReference,
    Extended,
};

struct ChildSpec {
    ChildKind kind;
    WindowBit bit;
    TextId captionText;
    int widthTwips;    // default size
    int heightTwips;
};

inline constexpr std::array<ChildSpec, 9> kChildSpecs{{
    {ChildKind::LiveDisplay, kWinLiveDisplay, TextId::LiveDisplayCaption, 7200, 5424},
    {ChildKind::NmeaMonitor, kWinNmeaMonitor, TextId::MonitorCaption, 8376, 5904},
    {ChildKind::CaptureOptions, kWinCaptureOptions, TextId::CaptureOptionsCaption, 8040, 5424},
    {ChildKind::CommLog, kWinCommLog, TextId::CommLogCaption, 7044, 4344},
    {ChildKind::TuneLog, kWinTuneLog, TextId::TuneLogCaption, 8928, 4092},
    {ChildKind::Tune, kWinTune, TextId::TuneCaption, 7200, 5892},
    {ChildKind::Calibration, kWinCalibration, TextId::CalibrationCaption, 8640, 6240},
    {ChildKind::ZReference, kWinZReference, TextId::ZReferenceCaption, 8616, 4800},
    {ChildKind::Extended, kWinExtended, TextId::ExtendedCaption, 6564, 4080},
}};

const ChildSpec& childSpec(ChildKind kind);

// The text of the refusal when `opening` may not open beside the
// windows now open; nothing when it may open. When two blocking windows are
// open, the first of the rule decides.
std::optional<TextId> exclusionText(ChildKind opening, const OpenWindows& open);

// Twips to pixels at a given number of pixels per inch.
inline int twipsToPixels(int twips, double dpi)
{
    return static_cast<int>(twips * dpi / 1440.0 + 0.5);
}
inline double pixelsToTwips(double pixels, double dpi)
{
    return pixels * 1440.0 / dpi;
}

// Font size [pt] that scaling gives a window's controls from the height of
// its reference control [twips].
inline constexpr double kFontDivisor = 32.30769;
inline constexpr double kLiveDisplayFontDivisor = 26.57142857;
inline double scaledFontPoints(double referenceHeightTwips, double divisor)
{
    return referenceHeightTwips / divisor;
}

}  // namespace vantor
