/* eye: I = the k-by-k identity, k = n truncated toward zero. */
#include "eye.h"

extern "C" void eye(real_T n, tqxArray_real_T *I)
{
    int32_t old = I->size[0] * I->size[1];
    int32_t k;
    int32_t i;
    /* Callers pass whole counts >= 0; anything else must still not convert out of
     * range. A huge order is left to tqxEnsureCapacity, which refuses it. */
    if (!(n >= 1.0)) {
        k = 0;
    } else if (n >= 2147483647.0) {
        k = 2147483647;
    } else {
        k = (int32_t)n;
    }
    I->size[0] = k;
    I->size[1] = k;
    TQX_ENSURE(I, old, real_T);
    /* The storage may be reused: always clear it. */
    for (i = 0; i < k * k; i++) {
        I->data[i] = 0.0;
    }
    for (i = 0; i < k; i++) {
        I->data[i + i * k] = 1.0;
    }
}
