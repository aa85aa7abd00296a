/* xgesvd: the economy SVD through LAPACKE_dgesvd. */
#ifndef XGESVD_H
#define XGESVD_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: m-by-n, destroyed. With s = min(m,n): U becomes m-by-s, s a column of s singular
 * values, V n-by-s; *info as LAPACK reports it, info < 0 making U, s and V NaN. */
void xgesvd(tqxArray_real_T *A, tqxArray_real_T *U, tqxArray_real_T *s, tqxArray_real_T *V,
            int32_t *info);
#ifdef __cplusplus
}
#endif
#endif
