/* Placeholder until the quadratic-program controller lands: a zero move, status -2. */
#include "rhc_solveQP.h"

// Sizes zopt and f to the same length, clears both and reports -2.0 whatever the inputs hold; only
// degrees is read, and the flag array is left as it came. qpkwik gives the same status when its
// factorisation fails.
extern "C" void rhc_solveQP(const tqxArray_real_T *, real_T, real_T degrees, boolean_T,
                            const tqxArray_real_T *, const tqxArray_real_T *,
                            const tqxArray_real_T *, const tqxArray_real_T *,
                            const tqxArray_real_T *, const tqxArray_real_T *,
                            const tqxArray_real_T *, const tqxArray_real_T *,
                            const tqxArray_real_T *, const tqxArray_real_T *,
                            const tqxArray_real_T *, const tqxArray_real_T *,
                            const tqxArray_real_T *, tqxArray_boolean_T *, real_T,
                            tqxArray_real_T *zopt, tqxArray_real_T *f, real_T *qp_status)
{
    // The cast drops any fraction, so 3.9 gives 3 entries; at zero or below the loop writes
    // nothing.
    int32_t n = (int32_t)degrees, i;
    tqx_resize(zopt, n, 1);
    tqx_resize(f, n, 1);
    for (i = 0; i < n; i++) {
        zopt->data[i] = 0.0;
        f->data[i] = 0.0;
    }
    *qp_status = -2.0;
}
