// libFuzzer target for the compass demo's line handling: the input arrives
// in chunks (sizes from its first byte) through the read loops that split
// lines, and every line goes to the gauges, to each strip-chart mode of both
// models, and to the identification check. Nothing may crash or loop.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "demo_views/chart_model.h"
#include "demo_views/read_loop.h"
#include "wendry/wendry_link.h"
#include "wendry/wendry_views.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t chunk = size > 0 ? 1 + data[0] % 40 : 1;
    demo_views::ReadLoop loops[] = {demo_views::ReadLoop::gauges('\r'), demo_views::ReadLoop::graph('\n'),
                                    demo_views::ReadLoop::text('\r')};
    wendry::GaugesModel gauges[] = {wendry::GaugesModel(wendry::Model::Wendry), wendry::GaugesModel(wendry::Model::Corvane)};
    for (std::size_t pos = 0; pos < size; pos += chunk) {
        const std::string_view piece = input.substr(pos, std::min(chunk, size - pos));
        for (demo_views::ReadLoop& loop : loops)
            for (const std::string& line : loop.feed(piece)) {
                (void)wendry::IdentifyModel(line);
                for (wendry::GaugesModel& g : gauges)
                    (void)g.takeLine(line);
                for (int mode = 0; mode < wendry::kGraphModes; ++mode)
                    for (wendry::Model model : {wendry::Model::Wendry, wendry::Model::Corvane}) {
                        demo_views::ChartModel chart(wendry::ChartModeFor(static_cast<wendry::GraphMode>(mode), model));
                        (void)chart.takeLine(line, 1.0);
                    }
            }
    }
    return 0;
}
