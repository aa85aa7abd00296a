/* all_finite: true when every entry of a matrix is finite (no NaN, no infinity). */
#include "all_finite.h"

extern "C" boolean_T all_finite(const tqxArray_real_T *A)
{
    int32_t numel = A->size[0] * A->size[1];
    int32_t i;
    for (i = 0; i < numel; i++) {
        if (muDoubleScalarIsInf(A->data[i]) || muDoubleScalarIsNaN(A->data[i])) {
            return false;
        }
    }
    return true;
}
