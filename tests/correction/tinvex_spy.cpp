/*
 * Defines the two colour-math conversions in the test program, so that calls from the correctors
 * arrive here, are logged with their argument and then go on to the real library for the result.
 */
#include "tinvex_spy.h"

#include <dlfcn.h>

#include <cstdlib>

namespace tinvex_spy {
namespace {

std::vector<Call>& Log()
{
    static std::vector<Call> calls;
    return calls;
}

using Conversion = TinvexValue (*)(TinvexValue);

// The real functions, from libtinvex itself: the program's own definitions
// hide them from the ordinary look-up.
Conversion Real(const char* name)
{
    // Opened once and left open, because the callers keep the function pointers taken from it for
    // the rest of the run.
    static void* const library = dlopen(TINVEX_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    auto* function = library ? reinterpret_cast<Conversion>(dlsym(library, name)) : nullptr;
    if (function == nullptr)
        std::abort();
    return function;
}

}  // namespace

const std::vector<Call>& Calls() { return Log(); }
void Reset() { Log().clear(); }

}  // namespace tinvex_spy

extern "C" TinvexValue Tinvex_XYZ2xy(TinvexValue value)
{
    static const auto real = tinvex_spy::Real("Tinvex_XYZ2xy");
    tinvex_spy::Log().push_back({tinvex_spy::Function::XYZ2xy, value});
    return real(value);
}

extern "C" TinvexValue Tinvex_Yxy2XZ(TinvexValue value)
{
    static const auto real = tinvex_spy::Real("Tinvex_Yxy2XZ");
    tinvex_spy::Log().push_back({tinvex_spy::Function::Yxy2XZ, value});
    return real(value);
}
