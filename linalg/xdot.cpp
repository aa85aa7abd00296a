/* xdot: dot product of two stretches of doubles; ddot from two elements on. */
#include "xdot.h"

#include "blas.h"

extern "C" real_T xdot(int32_t n, const real_T *x, const real_T *y)
{
    int cnt = n;
    int inc = 1;
    if (n < 1) {
        return 0.0;
    }
    if (n == 1) {
        return 0.0 + x[0] * y[0];
    }
    return ddot_(&cnt, x, &inc, y, &inc);
}
