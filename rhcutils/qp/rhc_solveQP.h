/* rhc_solveQP: the quadratic-program controller's move for one simulation step. */
#ifndef RHC_SOLVEQP_H
#define RHC_SOLVEQP_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Builds f (trunc(degrees) entries) with
 *   f(i) = Kx(:,i).xQP + Kr(:,i).r + Ku1(:,i).u + Kv(:,i).vv + Kut(:,i).utarget,
 * the last entry left 0.0 when isQP is true. isQP false: zopt = -Hinv*f and qp_status
 * 1.0, active_flags untouched. isQP true: qpkwik on Linv, Hinv, f, Ac, b warm-started
 * from active_flags, with maxiter, m and degrees rounded to their low 16 bits and a
 * feasibility tolerance of 1e-6; active_flags gets the final active set whatever the
 * status. Before the solve, a NaN or infinite f or a NaN in b gives qp_status -3.0 and
 * a +Inf in b (a row met at no point) -1.0, without solving, active_flags untouched.
 * On either road a solution that is not finite turns the status into -3.0. zopt is
 * trunc(degrees) zeros when the status is 0.0 or below. Every array but active_flags,
 * zopt and f is read only. */
void rhc_solveQP(const tqxArray_real_T *xQP, real_T m, real_T degrees, boolean_T isQP,
                 const tqxArray_real_T *Kx, const tqxArray_real_T *Kr, const tqxArray_real_T *r,
                 const tqxArray_real_T *Ku1, const tqxArray_real_T *u, const tqxArray_real_T *Kv,
                 const tqxArray_real_T *vv, const tqxArray_real_T *Kut,
                 const tqxArray_real_T *utarget, const tqxArray_real_T *Linv,
                 const tqxArray_real_T *Hinv, const tqxArray_real_T *Ac, const tqxArray_real_T *b,
                 tqxArray_boolean_T *active_flags, real_T maxiter, tqxArray_real_T *zopt,
                 tqxArray_real_T *f, real_T *qp_status);
#ifdef __cplusplus
}
#endif
#endif
