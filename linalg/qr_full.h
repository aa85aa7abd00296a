/* qr_full: the full QR factorisation A = Q*R. */
#ifndef QR_FULL_H
#define QR_FULL_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* For a rows-by-cols A (read only): Q (two extents) becomes the rows-by-rows orthogonal
 * factor, R (two extents) the rows-by-cols upper triangular (trapezoidal when
 * rows < cols) factor. A LAPACK error leaves NaN in the factor it struck. */
void qr_full(const tqxArray_real_T *A, tqxArray_real_T *Q, tqxArray_real_T *R);
#ifdef __cplusplus
}
#endif
#endif
