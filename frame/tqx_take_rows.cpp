/* tqx_take_rows: D = A(rows(1..nrows), :), rows 1-based within A's row count; a one-extent A is a column and D = A(rows). D must not be A. */
#include "tqxArray.h"

void tqx_take_rows(const tqxArray_real_T *A, const int32_t *rows, int32_t nrows, tqxArray_real_T *D)
{
    int32_t m = A->size[0];
    int32_t n = A->ndims > 1 ? A->size[1] : 1;
    int32_t a, j;
    tqx_resize(D, nrows, n);
    for (j = 0; j < n; j++) {
        for (a = 0; a < nrows; a++) {
            D->data[a + j * nrows] = A->data[(rows[a] - 1) + j * m];
        }
    }
}
