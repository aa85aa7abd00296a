/* norm_row: the Euclidean norm of a 1-by-n row, by dnrm2; 0.0 when n is 0. */
#include "norm_row.h"

#include "blas.h"

extern "C" real_T norm_row(const tqxArray_real_T *x)
{
    int n = x->size[1];
    int inc = 1;
    if (n == 0) {
        return 0.0;
    }
    return dnrm2_(&n, x->data, &inc);
}
