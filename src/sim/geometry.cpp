// The host side of the room's geometry: the orientation of a corner list.
#include "geometry.h"

namespace Talvine::Geometry {

float orientationOf(const PointList& corners)
{
    if (!isClosed(corners))
        return 0.0f;
    double twiceArea = 0.0;
    for (std::size_t k = 1; k < corners.size(); ++k)
        twiceArea +=
            static_cast<double>(corners[k - 1].x) * corners[k].y - static_cast<double>(corners[k].x) * corners[k - 1].y;
    return twiceArea > 0.0 ? 1.0f : twiceArea < 0.0 ? -1.0f : 0.0f;
}

} // namespace Talvine::Geometry
