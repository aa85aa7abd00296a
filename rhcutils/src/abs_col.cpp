/* abs_col: y = |x| element by element for a column. */
#include "abs_col.h"

extern "C" void abs_col(const tqxArray_real_T *x, tqxArray_real_T *y)
{
    int32_t L = x->size[0];
    int32_t i;
    tqx_resize(y, L, 1);
    for (i = 0; i < L; i++) {
        y->data[i] = muDoubleScalarAbs(x->data[i]);
    }
}
