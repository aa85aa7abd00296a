/* regionvoid: emptiness test of the polyhedron {x : A x <= b}. */
#ifndef REGIONVOID_H
#define REGIONVOID_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* True when {x : A x <= b} is empty: the least-squares solution of A x + s = b with
 * s >= 0 and x free (mixfit, tolerance zerotol, limit maxiter) leaves a residual of
 * 2-norm above zerotol. A with no rows gives false. A and b are only read; numel(b)
 * must equal the row count of A (raises RHC:computation:SizeMismatch). */
boolean_T regionvoid(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol, real_T maxiter);
/* The same test; *at_limit tells whether its solve stopped at the iteration limit
 * (false for A with no rows). An "empty" found at the limit is undecided: the solve may
 * have stopped short of the smallest residual. */
boolean_T regionvoid_test(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol, real_T maxiter,
                          boolean_T *at_limit);
#ifdef __cplusplus
}
#endif
#endif
