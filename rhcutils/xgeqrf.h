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
#ifdef __cplusplus
}
#endif
#endif
