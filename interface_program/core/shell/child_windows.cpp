/*
 * Looks up a child window's fixed details and decides whether one kind may open beside the windows
 * already open, each by a linear scan of a constant table.
 */
#include "core/shell/child_windows.h"

namespace vantor {

namespace {

// One refusal rule: `opening` may not open while the window with bit `blocker` is open; `text` is
// the warning shown.
struct Exclusion {
    ChildKind opening;
    WindowBit blocker;
    TextId text;
};

// In order: the first rule whose blocker is open decides.
constexpr std::array<Exclusion, 8> kExclusions{{
    {ChildKind::LiveDisplay, kWinCalibration, TextId::CloseCalibrationFirst},
    {ChildKind::LiveDisplay, kWinZReference, TextId::CloseZReferenceFirst},
    {ChildKind::ZReference, kWinLiveDisplay, TextId::CloseLiveDisplayFirst},
    {ChildKind::ZReference, kWinCalibration, TextId::CloseCalibrationFirst},
    {ChildKind::Calibration, kWinLiveDisplay, TextId::CloseLiveDisplayFirst},
    {ChildKind::Calibration, kWinZReference, TextId::CloseZReferenceFirst},
    {ChildKind::Tune, kWinExtended, TextId::CloseExtendedFirst},
    {ChildKind::Extended, kWinTune, TextId::CloseTuneFirst},
}};

}  // namespace

const ChildSpec& childSpec(ChildKind kind)
{
    for (const ChildSpec& s : kChildSpecs)
        if (s.kind == kind)
            return s;
    // A kind absent from the table gives the first entry.
    return kChildSpecs[0];
}

std::optional<TextId> exclusionText(ChildKind opening, const OpenWindows& open)
{
    // Example: opening LiveDisplay while Calibration and ZReference are both open returns
    // CloseCalibrationFirst, because that rule is listed first.
    for (const Exclusion& e : kExclusions)
        if (e.opening == opening && open.has(e.blocker))
            return e.text;
    return std::nullopt;
}

}  // namespace vantor
