/* one_projection: one Fourier-Motzkin elimination step on {x : A x <= b}. */
#ifndef ONE_PROJECTION_H
#define ONE_PROJECTION_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Eliminates column k (1-based) of the m-by-n A: rows with |A(i,k)| < 1e-8 stay without
 * that column, every pair of a row with A(i,k) >= 1e-8 and one with A(i,k) <= -1e-8 is
 * combined so that the coordinate cancels, and when any pair was combined the new
 * system goes through regionprune (road 2, removetol 1e-4, zerotol 1e-6, maxiter 1000).
 * A and b are only read. The caller guarantees a whole k in 1..n and n = cols(A).
 * Aout and bout are resized and overwritten. */
void one_projection(const tqxArray_real_T *A, const tqxArray_real_T *b, real_T k, real_T n,
                    tqxArray_real_T *Aout, tqxArray_real_T *bout);
#ifdef __cplusplus
}
#endif
#endif
