/* xgeqrf: compact QR factorisation A = Q*R through LAPACK. */
#ifndef XGEQRF_H
#define XGEQRF_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A (rows-by-cols) is overwritten with LAPACK's compact form: R on and above the
 * diagonal, the Householder vectors below it. tau (one extent) gets the min(rows, cols)
 * reflector scalars. An empty A gives an empty tau and calls no LAPACK routine; a
 * LAPACK error fills A and tau with NaN. */
void xgeqrf(tqxArray_real_T *A, tqxArray_real_T *tau);
/* The same on a raw rows-by-cols block (leading dimension rows, rows and cols at least
 * 1) with the caller's tau (min(rows, cols) entries) and LAPACK workspace (lwork
 * doubles, at least what the workspace query asks for). The Fortran routine is called
 * itself; a NaN in A is refused first, as LAPACKE refuses it, so the bits are those of
 * xgeqrf. */
void xgeqrf_work(real_T *A, int32_t rows, int32_t cols, real_T *tau, real_T *work, int32_t lwork);
#ifdef __cplusplus
}
#endif
#endif
