/* norm: the Euclidean norm of a column, by dnrm2; 0.0 for an empty column. */
#include "norm.h"

#include "blas.h"

extern "C" real_T norm(const tqxArray_real_T *x)
{
    int n = x->size[0];
    int inc = 1;
    if (n == 0) {
        return 0.0;
    }
    return dnrm2_(&n, x->data, &inc);
}
