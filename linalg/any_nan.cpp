/* any_nan: whether a run of doubles holds a NaN. */
#include "any_nan.h"

extern "C" boolean_T any_nan(const real_T *x, int32_t n)
{
    int32_t i = 0;
    /* Four comparisons per test keep the scan close to memory speed. */
    for (; i + 4 <= n; i += 4) {
        if ((x[i] != x[i]) | (x[i + 1] != x[i + 1]) | (x[i + 2] != x[i + 2]) | (x[i + 3] != x[i + 3])) {
            return true;
        }
    }
    for (; i < n; i++) {
        if (x[i] != x[i]) {
            return true;
        }
    }
    return false;
}
