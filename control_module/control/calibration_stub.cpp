// No calibration engine is linked in yet: StartCalibrate answers
// CAL_SETUP_ERR. The engine's own createCalibrationEngine() replaces this file.
#include "calibration_seam.h"

namespace tarsel {

std::unique_ptr<ICalibrationEngine> createCalibrationEngine(int, const CalibrationContext&) { return nullptr; }

}  // namespace tarsel
