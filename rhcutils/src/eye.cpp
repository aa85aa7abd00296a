/* eye: I = the k-by-k identity, k = n truncated toward zero. */
#include "eye.h"

extern "C" void eye(real_T n, tqxArray_real_T *I)
{
    /* Callers pass whole counts >= 0; anything else must still not convert out of
     * range. A huge order is left to tqxEnsureCapacity, which refuses it. */
    int32_t k = tqx_count(n);
    int32_t i;
    tqx_resize(I, k, k);
    /* The storage may be reused: always clear it. */
    tqx_fill(I->data, k * k, 0.0);
    for (i = 0; i < k; i++) {
        I->data[i + i * k] = 1.0;
    }
}
