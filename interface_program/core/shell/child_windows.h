#pragma once
// The child windows of the main window: their bits, captions, default sizes
// and the windows that may not be open together.

#include <array>
#include <optional>

#include "core/config/open_windows.h"
#include "core/texts/text_ids.h"
#include "suite_help/topics.h"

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
    int helpTopic;     // what F1 and the window's Help button open
};

namespace help_topic = suite_help::topic::vantor32;
inline constexpr std::array<ChildSpec, 9> kChildSpecs{{
    {ChildKind::LiveDisplay, kWinLiveDisplay, TextId::LiveDisplayCaption, 7200, 5424, help_topic::kLiveDisplay},
    {ChildKind::NmeaMonitor, kWinNmeaMonitor, TextId::MonitorCaption, 8376, 5904, help_topic::kNmeaMonitor},
    {ChildKind::CaptureOptions, kWinCaptureOptions, TextId::CaptureOptionsCaption, 8040, 5424, help_topic::kCaptureOptions},
    {ChildKind::CommLog, kWinCommLog, TextId::CommLogCaption, 7044, 4344, help_topic::kCommLog},
    {ChildKind::TuneLog, kWinTuneLog, TextId::TuneLogCaption, 8928, 4092, help_topic::kTuneLog},
    {ChildKind::Tune, kWinTune, TextId::TuneCaption, 10200, 8400, help_topic::kTune},
    {ChildKind::Calibration, kWinCalibration, TextId::CalibrationCaption, 8640, 6240, help_topic::kCalibration},
    {ChildKind::ZReference, kWinZReference, TextId::ZReferenceCaption, 8616, 4800, help_topic::kZReference},
    {ChildKind::Extended, kWinExtended, TextId::ExtendedCaption, 6564, 4080, help_topic::kExtended},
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
