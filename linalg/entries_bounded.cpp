/* entries_bounded: whether every entry of a matrix is finite and of moderate size. */
#include "entries_bounded.h"

#include <math.h>

#define TQ_SAFE_MAGNITUDE 1e150

extern "C" boolean_T entries_bounded(const real_T *x, int32_t n)
{
    /* |x| <= the bound fails for a NaN and for an infinity too. Four lanes of that
     * test, their failures or-ed together: plain arithmetic, no branch inside the scan. */
    int32_t bad0 = 0, bad1 = 0, bad2 = 0, bad3 = 0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        bad0 |= !(fabs(x[i]) <= TQ_SAFE_MAGNITUDE);
        bad1 |= !(fabs(x[i + 1]) <= TQ_SAFE_MAGNITUDE);
        bad2 |= !(fabs(x[i + 2]) <= TQ_SAFE_MAGNITUDE);
        bad3 |= !(fabs(x[i + 3]) <= TQ_SAFE_MAGNITUDE);
    }
    for (; i < n; i++) {
        bad0 |= !(fabs(x[i]) <= TQ_SAFE_MAGNITUDE);
    }
    return (bad0 | bad1 | bad2 | bad3) == 0;
}
