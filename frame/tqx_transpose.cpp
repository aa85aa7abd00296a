/* tqx_transpose: T = A' for the m-by-n matrix A; T becomes n-by-m. T must not be A. */
#include "tqxArray.h"

void tqx_transpose(const tqxArray_real_T *A, tqxArray_real_T *T)
{
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t i, j;
    tqx_resize(T, n, m);
    for (j = 0; j < m; j++) {
        for (i = 0; i < n; i++) {
            T->data[i + j * n] = A->data[j + i * m];
        }
    }
}
