/*
 * Scales design rectangles to a view's actual size and centres fixed-size windows in an area, both
 * in whole pixels.
 */
#include "demo_views/layout_rule.h"

#include <cmath>

namespace demo_views {

namespace {
int scaled(int value, int from, int to)
{
    // A zero design size leaves the value unscaled. For example, x 730 in a 1000-wide design
    // becomes 1095 in a 1500-wide view.
    return from > 0 ? static_cast<int>(std::lround(static_cast<double>(value) * to / from)) : value;
}
}  // namespace

Rect ScaleToView(const Rect& control, const Size& design, const Size& actual)
{
    // Right and bottom edges are scaled too, so that neighbours stay flush.
    const int left = scaled(control.x, design.width, actual.width);
    const int top = scaled(control.y, design.height, actual.height);
    const int right = scaled(control.x + control.width, design.width, actual.width);
    const int bottom = scaled(control.y + control.height, design.height, actual.height);
    return {left, top, right - left, bottom - top};
}

Rect CentreIn(const Size& window, const Rect& area)
{
    // The halves round toward zero, and a window larger than the area gets a negative offset.
    return {area.x + (area.width - window.width) / 2, area.y + (area.height - window.height) / 2, window.width,
            window.height};
}

}  // namespace demo_views
