// Records the calls that reach the colour-math library.
#pragma once

#include <vector>

#include <tinvex.h>

namespace tinvex_spy {

enum class Function { XYZ2xy, Yxy2XZ };

struct Call {
    Function function;
    TinvexValue argument;
};

// The calls since the last Reset, in order.
const std::vector<Call>& Calls();
void Reset();

}  // namespace tinvex_spy
