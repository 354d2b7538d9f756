// The map cell record and its order.
#include "rules/Zahyou.h"

#include <cmath>
#include <limits>

std::int32_t RoundToCell(double value)
{
    if (std::isnan(value)) return 0;
    // std::round rounds half away from zero.
    const double r = std::round(value);
    if (r <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    if (r >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(r);
}

void Zahyou::SetFromPosition(double px, double py)
{
    x = RoundToCell(px);
    y = RoundToCell(py);
    value = 0;
}
