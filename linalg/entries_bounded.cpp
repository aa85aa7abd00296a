/* entries_bounded: whether every entry of a matrix is finite and of moderate size. */
#include "entries_bounded.h"

#define TQ_SAFE_MAGNITUDE 1e150

extern "C" boolean_T entries_bounded(const real_T *x, int32_t n)
{
    int32_t i;
    int bad = 0;
    /* A NaN fails both comparisons; no branch inside the scan. */
    for (i = 0; i < n; i++) {
        bad |= !(x[i] <= TQ_SAFE_MAGNITUDE) | !(x[i] >= -TQ_SAFE_MAGNITUDE);
    }
    return bad == 0;
}
