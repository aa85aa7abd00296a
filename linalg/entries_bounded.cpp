/* entries_bounded: whether every entry of a matrix is finite and of moderate size. */
#include "entries_bounded.h"

#include <math.h>

#define TQ_SAFE_MAGNITUDE 1e150

extern "C" boolean_T entries_bounded(const real_T *x, int32_t n)
{
    /* Two running largest magnitudes (an infinity makes one infinite) and two sums of
     * x - x, which stay exactly 0 unless an entry is NaN or infinite: plain
     * arithmetic, no branch inside the scan. */
    real_T big0 = 0.0, big1 = 0.0, nan0 = 0.0, nan1 = 0.0;
    int32_t i = 0;
    for (; i + 2 <= n; i += 2) {
        real_T a0 = fabs(x[i]), a1 = fabs(x[i + 1]);
        big0 = a0 > big0 ? a0 : big0;
        big1 = a1 > big1 ? a1 : big1;
        nan0 += x[i] - x[i];
        nan1 += x[i + 1] - x[i + 1];
    }
    if (i < n) {
        real_T a0 = fabs(x[i]);
        big0 = a0 > big0 ? a0 : big0;
        nan0 += x[i] - x[i];
    }
    return big0 <= TQ_SAFE_MAGNITUDE && big1 <= TQ_SAFE_MAGNITUDE && nan0 + nan1 == 0.0;
}
