/*
 * Maps each of the nine child window kinds to the function that builds it, gathering the builders
 * of the core windows and the tuning windows into one table.
 */
#include "core/app/window_builders.h"

#include "core/windows/capture_options/capture_options_window.h"
#include "core/windows/comm_log/comm_log_window.h"
#include "core/windows/live_display/live_display_window.h"
#include "core/windows/monitor/monitor_window.h"
#include "core/windows/tune_log/tune_log_window.h"
#include "tuning/windows/calibration/calibration_window.h"
#include "tuning/windows/extended/extended_window.h"
#include "tuning/windows/tune/tune_window.h"
#include "tuning/windows/z_reference/z_reference_window.h"

namespace vantor {

// Builds a new table on each call, with one entry per kind listed.
WindowBuilders windowBuilders()
{
    return {
        {ChildKind::LiveDisplay, buildLiveDisplayWindow},
        {ChildKind::NmeaMonitor, buildMonitorWindow},
        {ChildKind::CaptureOptions, buildCaptureOptionsWindow},
        {ChildKind::CommLog, buildCommLogWindow},
        {ChildKind::TuneLog, buildTuneLogWindow},
        {ChildKind::Tune, buildTuneWindow},
        {ChildKind::Calibration, buildCalibrationWindow},
        {ChildKind::ZReference, buildZReferenceWindow},
        {ChildKind::Extended, buildExtendedWindow},
    };
}

}  // namespace vantor
