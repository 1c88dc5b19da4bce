/*
 * Maps each place where a line is awaited to the title and text of its timeout box. Every box uses
 * the exclamation icon, and places with the same wording share a case.
 */
#include "demo_link/read_places.h"

#include <string>

namespace demo_link {

Message TimeoutMessage(ReadPlace place)
{
    static const std::string kNoReadings = "Compass not responding, please check settings and connections.";
    static const std::string kNoConnection = "Compass not responding, please check connections.";
    const MessageIcon icon = MessageIcon::Exclamation;
    switch (place) {
    case ReadPlace::GaugeFirstSkip:
    case ReadPlace::GraphSkip:
    case ReadPlace::AboutLine: return {"Warning... no compass readings. 5", kNoReadings, icon};
    case ReadPlace::GaugeSecondSkip: return {"Warning 5", kNoReadings, icon};
    case ReadPlace::GaugeData:
    case ReadPlace::GraphData: return {"Warning 6", kNoConnection, icon};
    case ReadPlace::TextData: return {"Warning... no compass readings.", kNoReadings, icon};
    }
    // Reached only for a value outside the enum, since each of its seven values returns inside the
    // switch.
    return {"Warning", kNoReadings, icon};
}

}  // namespace demo_link
