/* qpkwik: the dual active-set solver of the predictive controller's quadratic program. */
#ifndef QPKWIK_H
#define QPKWIK_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Solves min 0.5*z'*H*z + f'*z subject to Ac(1..m, :)*z >= b(1..m) for n variables,
 * given Hinv = inv(H) and Linv with Linv'*Linv = Hinv (both n-by-n). Linv, Hinv, f, Ac
 * and b are read only; Ac may have more than m rows (only the first m are used).
 * active_flags (m entries, 1 = active) is the warm-start set on entry and the active set
 * on return; a cold reset resizes it to m zeros. x gets the n-entry solution, lambda the
 * m multipliers. qp_status (rhc_status.h): RHC_QP_SOLVED + iterations when solved,
 * RHC_QP_AT_LIMIT at the iteration limit, RHC_QP_INFEASIBLE, or RHC_QP_DEPENDENT
 * (dependent active normals). feas_tol bounds the scaled residual. */
void qpkwik(const tqxArray_real_T *Linv, const tqxArray_real_T *Hinv, const tqxArray_real_T *f,
            const tqxArray_real_T *Ac, const tqxArray_real_T *b, tqxArray_int16_T *active_flags,
            int16_t maxiter, int16_t m, int16_t n, real_T feas_tol, tqxArray_real_T *x,
            tqxArray_real_T *lambda, real_T *qp_status);
#ifdef __cplusplus
}
#endif
#endif
