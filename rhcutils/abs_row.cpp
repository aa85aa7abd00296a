/* abs_row: y = |x| element by element for a 1-by-L row. */
#include "abs_row.h"

extern "C" void abs_row(const tqxArray_real_T *x, tqxArray_real_T *y)
{
    int32_t L = x->size[1];
    int32_t j;
    tqx_resize(y, 1, L);
    for (j = 0; j < L; j++) {
        y->data[j] = muDoubleScalarAbs(x->data[j]);
    }
}
