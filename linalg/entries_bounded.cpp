/* entries_bounded: whether every entry of a run of doubles is finite and at most a bound
 * in magnitude. */
#include "entries_bounded.h"

#include <math.h>

extern "C" boolean_T entries_bounded(const real_T *x, int32_t n, real_T bound)
{
    /* |x| <= bound fails for a NaN and for an infinity too. Four lanes of that test,
     * their failures or-ed together: plain arithmetic, no branch inside the scan. */
    int32_t bad0 = 0, bad1 = 0, bad2 = 0, bad3 = 0;
    int32_t i = 0;
    for (; i + 4 <= n; i += 4) {
        bad0 |= !(fabs(x[i]) <= bound);
        bad1 |= !(fabs(x[i + 1]) <= bound);
        bad2 |= !(fabs(x[i + 2]) <= bound);
        bad3 |= !(fabs(x[i + 3]) <= bound);
    }
    for (; i < n; i++) {
        bad0 |= !(fabs(x[i]) <= bound);
    }
    return (bad0 | bad1 | bad2 | bad3) == 0;
}
