#pragma once
// Colours of the calibration and Z-reference windows, in one place (the
// plot colours of the original program and those of what was added).

#include <QColor>

namespace vantor::calstyle {

inline const QColor kDarkBlue{0, 0, 128};        // readings, crosses, data lines
inline const QColor kLightGrey{224, 224, 224};   // readings the engine ignored, grid
inline const QColor kRed{255, 0, 0};             // warnings, worse results
inline const QColor kBlue{0, 0, 255};            // edited or proposed values
inline const QColor kCard{250, 248, 240};        // the compass card
inline const QColor kCardLines{150, 150, 150};
inline const QColor kCardLetters{90, 90, 90};
inline const QColor kFit{200, 30, 30};           // the fitted outline and its centre
inline const QColor kCovered{40, 160, 60};       // headings with readings
inline const QColor kUncovered{215, 215, 215};
inline const QColor kErrorOld{200, 30, 30};      // heading error with the old offsets
inline const QColor kErrorNew{0, 0, 128};        // with the new ones
inline const QColor kErrorMatrix{40, 160, 60};   // with the soft-iron matrix too

}  // namespace vantor::calstyle
