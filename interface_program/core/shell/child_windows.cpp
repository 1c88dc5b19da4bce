#include "core/shell/child_windows.h"

namespace vantor {

namespace {

struct Exclusion {
    ChildKind opening;
    WindowBit blocker;
    int text;
};

// In order: the first rule whose blocker is open decides.
constexpr std::array<Exclusion, 8> kExclusions{{
    {ChildKind::LiveDisplay, kWinCalibration, 9191},
    {ChildKind::LiveDisplay, kWinZReference, 9187},
    {ChildKind::ZReference, kWinLiveDisplay, 9252},
    {ChildKind::ZReference, kWinCalibration, 9191},
    {ChildKind::Calibration, kWinLiveDisplay, 9252},
    {ChildKind::Calibration, kWinZReference, 9187},
    {ChildKind::Tune, kWinExtended, 9189},
    {ChildKind::Extended, kWinTune, 9188},
}};

}  // namespace

const ChildSpec& childSpec(ChildKind kind)
{
    for (const ChildSpec& s : kChildSpecs)
        if (s.kind == kind)
            return s;
    return kChildSpecs[0];
}

std::optional<int> exclusionText(ChildKind opening, const OpenWindows& open)
{
    for (const Exclusion& e : kExclusions)
        if (e.opening == opening && open.has(e.blocker))
            return e.text;
    return std::nullopt;
}

}  // namespace vantor
