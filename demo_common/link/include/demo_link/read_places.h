#pragma once
// Where a view awaits a line, and the message both demos show when that line
// does not come.

#include "demo_link/link_ui.h"

namespace demo_link {

enum class ReadPlace { GaugeFirstSkip, GaugeSecondSkip, GaugeData, GraphSkip, GraphData, TextData, AboutLine };
Message TimeoutMessage(ReadPlace place);

}  // namespace demo_link
