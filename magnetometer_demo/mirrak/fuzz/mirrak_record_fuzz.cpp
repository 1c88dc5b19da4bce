// libFuzzer target for the magnetometer demo's record handling: the input
// arrives in chunks through the read loop, and every line goes to the record
// parsers, the firmware reply check and the milligauss conversions. Nothing
// may crash or loop.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "demo_views/read_loop.h"
#include "mirrak/records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t chunk = size > 0 ? 1 + data[0] % 40 : 1;
    demo_views::ReadLoop loop = demo_views::ReadLoop::text('\r');
    for (std::size_t pos = 0; pos < size; pos += chunk)
        for (const std::string& line : loop.feed(input.substr(pos, std::min(chunk, size - pos)))) {
            if (const auto record = mirrak::ParseRecordAxes(line)) {
                (void)mirrak::AxisMilligauss(record->x);
                (void)mirrak::MilligaussText(mirrak::AxisMilligauss(record->z));
            }
            if (const auto counts = mirrak::ParseRecord(line)) {
                (void)mirrak::ToMilligauss(counts->x);
                (void)mirrak::HeadingFromXY(counts->x, counts->y);
            }
            (void)mirrak::FirmwareFromReply(line);
        }
    return 0;
}
