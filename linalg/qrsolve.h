/* qrsolve: the least-squares road of mldivide, the basic solution of A*Y = B by QR
 * with column pivoting; rankFromQR and LSQFromQR are its two steps. */
#ifndef QRSOLVE_H
#define QRSOLVE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: m-by-k with m, k >= 1, only read unless it is QR itself (then it is factorised
 * in place, without a copy); B: column of m entries, only read. QR, tau, jpvt and QtB
 * are work records, overwritten; work is the LAPACK workspace sized by qr_workspace
 * for at least m rows and k columns; bounded: entries_bounded holds for A (its NaN
 * tests are then left out). Y becomes k entries. */
void qrsolve(const tqxArray_real_T *A, const tqxArray_real_T *B, tqxArray_real_T *QR,
             tqxArray_real_T *tau, tqxArray_int32_T *jpvt, tqxArray_real_T *QtB,
             tqxArray_real_T *work, boolean_T bounded, tqxArray_real_T *Y);
/* Numerical rank of the factor R held in the upper triangle of the m-by-k QR:
 * the leading diagonal entries with |R(j,j)| >= (|R(1,1)| * max(m,k)) * eps. */
int32_t rankFromQR(const tqxArray_real_T *QR);
/* Basic solution from QtB = Q'*B: the first r entries of QtB back-substituted through
 * R(1:r,1:r) and scattered by jpvt into Y (k entries, already zero), the rest 0. */
void LSQFromQR(const tqxArray_real_T *QR, const tqxArray_int32_T *jpvt,
               const tqxArray_real_T *QtB, int32_t r, tqxArray_real_T *Y);
#ifdef __cplusplus
}
#endif
#endif
