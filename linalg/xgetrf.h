/* xgetrf: LU factorisation with partial pivoting through LAPACKE_dgetrf_work. */
#ifndef XGETRF_H
#define XGETRF_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A (m-by-n, leading dimension lda) is factorised in place: unit lower L below the
 * diagonal, U on and above it. ipiv becomes a 1-by-max(min(m,n),1) row of 1-based
 * pivot rows (1-by-0 for an empty A). *info as LAPACK reports it; an argument error
 * (info < 0) fills A with NaN and gives the identity pivots. */
void xgetrf(int32_t m, int32_t n, tqxArray_real_T *A, int32_t lda, tqxArray_int32_T *ipiv,
            int32_t *info);
#ifdef __cplusplus
}
#endif
#endif
