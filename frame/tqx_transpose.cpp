/* tqx_transpose: T = A' for the m-by-n matrix A; T becomes n-by-m. T must not be A. */
#include "tqxArray.h"

void tqx_transpose(const tqxArray_real_T *A, tqxArray_real_T *T)
{
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t i, j;
    const real_T *a;
    real_T *t;
    tqx_resize_nofill(T, n, m);
    a = A->data;
    t = T->data;
    /* The longer extent runs in the inner loop, so that short rows or columns do not
     * pay a loop's set-up per element. */
    if (m >= n) {
        /* Four columns of A at a time fill four adjacent entries of each row of T. */
        for (i = 0; i + 4 <= n; i += 4) {
            const real_T *a0 = a + (size_t)i * m;
            const real_T *a1 = a0 + m;
            const real_T *a2 = a1 + m;
            const real_T *a3 = a2 + m;
            real_T *ti = t + i;
            for (j = 0; j < m; j++) {
                ti[0] = a0[j];
                ti[1] = a1[j];
                ti[2] = a2[j];
                ti[3] = a3[j];
                ti += n;
            }
        }
        for (; i < n; i++) {
            for (j = 0; j < m; j++) {
                t[i + j * n] = a[j + i * m];
            }
        }
    } else {
        for (j = 0; j < m; j++) {
            for (i = 0; i < n; i++) {
                t[i + j * n] = a[j + i * m];
            }
        }
    }
}
