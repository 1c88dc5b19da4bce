#pragma once
// The program's pictures, drawn here rather than shipped as files: the
// program icon, the toolbar images in their three looks (normal,
// highlighted, disabled), the small menu pictures and the band background.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace vantor {

// Names of the toolbar images.
namespace image {
inline const QString Compass = "Compass", Nmea = "NMEA", Log = "Log", Properties = "Properties", Reset = "Reset",
                     Sample = "Sample", Off = "Off", Import = "Import", Connect = "Connect", Test = "Test",
                     Help = "Help", Run = "Run", On = "On", Lt = "lt";
}

// Names of the menu pictures.
namespace picture {
inline const QString Compass = "compass", Nmea = "nmea", Properties = "properties", ZReference = "zref",
                     Magnet = "magnet", Reset = "reset", Help = "help", Search = "search", Log = "log";
}

class IconSet {
public:
    // The program icon (icon resource 1).
    static QIcon programIcon();
    // A toolbar image with its normal, highlighted (QIcon::Active) and disabled looks.
    static QIcon toolbarImage(const QString& name);
    // A 16 × 16 menu picture.
    static QIcon menuPicture(const QString& name);
    // The background of the splash window and the status bands (picture 101).
    static QPixmap bandBackground(const QSize& size);
    // Whether a name is one of the images above.
    static bool hasToolbarImage(const QString& name);
};

}  // namespace vantor
