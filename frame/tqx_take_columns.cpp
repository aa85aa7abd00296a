/* tqx_take_columns: D = A(:, cols(1..ncols)) for the m-by-n A, cols 1-based within n; a one-extent D gets the m*ncols entries in column order. D must not be A. */
#include "tqxArray.h"

#include <string.h>

void tqx_take_columns(const tqxArray_real_T *A, const int32_t *cols, int32_t ncols, tqxArray_real_T *D)
{
    int32_t m = A->size[0];
    int32_t k;
    tqx_resize(D, m, ncols);
    for (k = 0; k < ncols; k++) {
        if (m > 0) {
            memcpy(&D->data[k * m], &A->data[(cols[k] - 1) * m], sizeof(real_T) * (size_t)m);
        }
    }
}
