/* extreme_skip_nan: the smallest or largest entry of a vector, leading NaNs skipped. */
#include "extreme_skip_nan.h"

#include <stddef.h>

extern "C" real_T extreme_skip_nan(const real_T *v, int32_t n, boolean_T largest, int32_t *at)
{
    int32_t i = 0;
    int32_t best;
    while (i < n && muDoubleScalarIsNaN(v[i])) {
        i++;
    }
    if (i == n) {
        if (at != NULL) {
            *at = 0;
        }
        return txGetNaN();
    }
    best = i;
    for (i = i + 1; i < n; i++) {
        if (largest ? v[i] > v[best] : v[i] < v[best]) {
            best = i;
        }
    }
    if (at != NULL) {
        *at = best;
    }
    return v[best];
}
