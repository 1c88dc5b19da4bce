#pragma once
// The views' layout rule: a view fills the desktop's work area, and every
// control keeps its place and size relative to the view as designed, its
// left and width scaled by the width, its top and height by the height.
// Fonts are not scaled. The start-up window and the about box keep their
// size and are centred instead.

namespace demo_views {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
};

struct Size {
    int width = 0, height = 0;
};

// Where a control designed at `control` in a view of `design` size goes in
// a view of `actual` size (rounded to whole pixels).
Rect ScaleToView(const Rect& control, const Size& design, const Size& actual);

// A window of `window` size centred on `area`.
Rect CentreIn(const Size& window, const Rect& area);

}  // namespace demo_views
