#pragma once
// Colours and fonts of every instrument, in one place so that the
// instruments look like one family and a change of look is one edit.

#include <QColor>
#include <QFont>

namespace instruments::style {

// Bezel and faces.
inline constexpr QColor bezelLight{112, 116, 122};
inline constexpr QColor bezelDark{28, 30, 33};
inline constexpr QColor bezelEdge{8, 8, 10};
inline constexpr QColor faceBlack{14, 15, 17};
inline constexpr QColor faceRim{40, 42, 46};
inline constexpr QColor screwHead{70, 72, 76};

// Markings.
inline constexpr QColor marking{240, 240, 236};
inline constexpr QColor markingDim{150, 152, 156};
inline constexpr QColor markingShadow{0, 0, 0, 150};
inline constexpr QColor northRed{228, 52, 40};

// Fixed references: lubber line, aircraft symbol, pointers.
inline constexpr QColor lubber{255, 140, 0};
inline constexpr QColor aircraft{255, 176, 0};
inline constexpr QColor aircraftOutline{20, 20, 20};
inline constexpr QColor pointerYellow{255, 214, 0};
inline constexpr QColor limitMarker{235, 40, 40};
inline constexpr QColor hub{52, 54, 58};
inline constexpr QColor shadow{0, 0, 0, 120};
inline constexpr QColor noShade{0, 0, 0, 0};
inline constexpr QColor faceShade{0, 0, 0, 110}; // inner rim of a round face
inline constexpr QColor tapeShade{0, 0, 0, 200}; // ends of a sliding tape
inline constexpr QColor roseLight{70, 72, 78};
inline constexpr QColor roseDark{40, 42, 46};

// Attitude indicator.
inline constexpr QColor skyHigh{20, 70, 150};
inline constexpr QColor skyLow{92, 150, 214};
inline constexpr QColor groundHigh{140, 90, 46};
inline constexpr QColor groundLow{74, 44, 20};
inline constexpr QColor horizonLine{255, 255, 255};
inline constexpr QColor warningFlag{210, 30, 30};
inline constexpr QColor noDataShade{0, 0, 0, 150}; // over an instrument without data

// Console.
inline constexpr QColor panelBlack{0, 0, 0};
inline constexpr QColor panelEdge{58, 60, 64};
inline constexpr QColor tapeLight{58, 60, 64};
inline constexpr QColor tapeDark{18, 19, 21};
inline constexpr QColor segmentLime{0, 255, 0};
inline constexpr QColor segmentBackground{4, 8, 4};

// Strip chart; the channels' own colours are the caller's.
inline constexpr QColor chartBackground{22, 25, 29};
inline constexpr QColor chartPlotArea{0, 0, 0};
inline constexpr QColor chartGrid{60, 64, 70};
inline constexpr QColor chartMinorGrid{34, 37, 41};
inline constexpr QColor chartText{210, 212, 216};

enum class FontRole {
    Cardinal,   // N, E, S, W on compass cards
    Numeral,    // scale numbers
    Caption,    // titles such as "Pitch"
    Small,      // units and flags
};

// The font for a role at a size in logical units. Drawn under the
// instruments' scaling, so hinting is off to keep glyphs steady at every
// size and angle.
QFont font(FontRole role, qreal logicalPixelSize);

// The font of the strip chart's axes and legend, in points.
QFont chartFont(qreal pointSize);

} // namespace instruments::style
