/* slack_solve: the least-squares point of C s + D x = d over s >= 0 and free x, solved
 * until its residual decides whether the system has a solution. */
#ifndef SLACK_SOLVE_H
#define SLACK_SOLVE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* C: m-by-p slack block whose columns are unit vectors (the slack of the row holding
 * the 1), or NULL for the m-by-m identity; D: m-by-n; d: m entries; all only read.
 * x becomes n entries: the free block of mixfit(C, D, d, maxiter, tol), and *res the
 * 2-norm of r = (D x + C s) - d. Returns *res > zerotol ("no solution"; false for a NaN
 * norm). *decided tells whether that answer stands: a residual within zerotol always
 * does; a larger one only when it is a Farkas certificate in units of the normalised
 * rows (slack gradients >= 0, D'y = 0, d'y < 0, the first two to a tolerance relative
 * to |y|). When it is not, the solve stopped short of its minimum, and the system is
 * solved again with its rows scaled to unit norm, with a tolerance scaled to the
 * residual, until it decides; x and *res then come from the last solve, in the
 * caller's units. A solve over slack columns that reaches maxiter decides nothing. A
 * residual no larger than its own rounding counts as zero: false, decided. */
boolean_T slack_solve(tqxArray_real_T *C, tqxArray_real_T *D, tqxArray_real_T *d, real_T maxiter,
                      real_T tol, real_T zerotol, tqxArray_real_T *x, real_T *res,
                      boolean_T *decided);
#ifdef __cplusplus
}
#endif
#endif
