/* regionvoid: emptiness test of the polyhedron {x : A x <= b}. */
#ifndef REGIONVOID_H
#define REGIONVOID_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* True when {x : A x <= b} is empty: the least-squares solution of A x + s = b with
 * s >= 0 and x free (mixfit, tolerance zerotol, limit maxiter) leaves a residual of
 * 2-norm above zerotol. A solve whose residual is above zerotol but no certificate of
 * emptiness runs on with a smaller tolerance (slack_solve), and the answer comes from
 * the last solve. A with no rows gives false. A and b are only read; numel(b)
 * must equal the row count of A (raises RHC:computation:SizeMismatch). */
boolean_T regionvoid(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol, real_T maxiter);
/* The same test; *decided tells whether its answer stands: always for "not empty",
 * and for "empty" only when the residual is a certificate of emptiness. An "empty"
 * from a solve that reached the iteration limit without one is undecided. */
boolean_T regionvoid_test(tqxArray_real_T *A, tqxArray_real_T *b, real_T zerotol, real_T maxiter,
                          boolean_T *decided);
#ifdef __cplusplus
}
#endif
#endif
