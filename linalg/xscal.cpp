/* xscal: scales a stretch of a vector in place with dscal. */
#include "xscal.h"

#include "blas.h"

extern "C" void xscal(int32_t n, real_T a, tqxArray_real_T *x, int32_t ix0)
{
    if (n >= 1) {
        const int cnt = n, inc = 1;
        dscal_(&cnt, &a, &x->data[ix0 - 1], &inc);
    }
}
