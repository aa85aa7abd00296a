/* slack_solve: the least-squares point of C s + D x = d over s >= 0 and free x, solved
 * until its residual decides whether the system has a solution. */
#ifndef SLACK_SOLVE_H
#define SLACK_SOLVE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* C: m-by-p slack block, or NULL for the m-by-m identity (one slack per row); D: m-by-n;
 * d: m entries; all only read. s becomes p entries, x n entries: mixfit's solution with
 * tolerance tol and limit maxiter, and *res the 2-norm of r = (D x + C s) - d.
 * Returns *res > zerotol ("no solution"; false for a NaN norm). *decided tells whether
 * that answer stands: a residual within zerotol always does; a larger one only when r
 * is a Farkas certificate at the data's scale (C'r >= 0, D'r = 0, d'r < 0, each to a
 * tolerance relative to |r|). When it is not, the solve stopped short of its minimum
 * and runs again with a tolerance scaled to |r|, until it decides; a solve over slack
 * columns that reaches maxiter decides nothing. A residual no larger than its own
 * rounding counts as zero: the answer is then false, decided. */
boolean_T slack_solve(tqxArray_real_T *C, tqxArray_real_T *D, tqxArray_real_T *d, real_T maxiter,
                      real_T tol, real_T zerotol, tqxArray_real_T *s, tqxArray_real_T *x,
                      real_T *res, boolean_T *decided);
#ifdef __cplusplus
}
#endif
#endif
