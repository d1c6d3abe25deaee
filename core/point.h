#pragma once

namespace csvtotav {

// A point of the point list, as either reader gives it: the coordinates
// narrowed to double, as the BOX lines are computed from them.
struct Point {
    double x = 0;
    double y = 0;
};

}  // namespace csvtotav
