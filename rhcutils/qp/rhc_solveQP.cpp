/* rhc_solveQP: the linear term of the controller's quadratic program from the state,
 * references, last move, measured disturbances and targets, then the move: -Hinv*f
 * without constraints, or the dual active-set solver warm-started from the flags of the
 * previous step. */
#include "rhc_solveQP.h"

#include "entries_bounded.h"
#include "fill_column.h"
#include "qpkwik.h"
#include "rhc_status.h"
#include "tq_round_int16.h"
#include "xdot.h"

/* Column i (1-based) of the gain K, read where K holds it, dotted with w. */
static real_T gain_term(const tqxArray_real_T *K, int32_t i, const tqxArray_real_T *w)
{
    return xdot(K->size[0], &K->data[(int64_t)(i - 1) * K->size[0]], w->data);
}

/* What the right side b(1..n) leaves to solve: RHC_QP_SOLVED (nothing stops the solve)
 * when every entry is a number below +Inf (-Inf is a row that never binds),
 * RHC_STATUS_NONFINITE when one is NaN (which the solver would take for a row that is
 * met), else RHC_QP_INFEASIBLE when one is +Inf (a row Ac(i,:)*z >= +Inf, met at no
 * point). */
static real_T right_side_status(const real_T *b, int32_t n)
{
    real_T status = RHC_QP_SOLVED;
    int32_t i;
    for (i = 0; i < n; i++) {
        if (muDoubleScalarIsNaN(b[i])) {
            return RHC_STATUS_NONFINITE;
        }
        if (b[i] > TQ_FINITE_MAGNITUDE) {
            status = RHC_QP_INFEASIBLE;
        }
    }
    return status;
}

extern "C" void rhc_solveQP(const tqxArray_real_T *xQP, real_T m, real_T degrees,
                            boolean_T isQP, const tqxArray_real_T *Kx,
                            const tqxArray_real_T *Kr, const tqxArray_real_T *r,
                            const tqxArray_real_T *Ku1, const tqxArray_real_T *u,
                            const tqxArray_real_T *Kv, const tqxArray_real_T *vv,
                            const tqxArray_real_T *Kut, const tqxArray_real_T *utarget,
                            const tqxArray_real_T *Linv, const tqxArray_real_T *Hinv,
                            const tqxArray_real_T *Ac, const tqxArray_real_T *b,
                            tqxArray_boolean_T *active_flags, real_T maxiter,
                            tqxArray_real_T *zopt, tqxArray_real_T *f, real_T *qp_status)
{
    tqxArray_int16_T *flags16;
    tqxArray_real_T *lambda;
    int32_t n = tqx_count(degrees);
    int32_t nf = n - (isQP ? 1 : 0);
    int32_t i, j, len;
    real_T ready;

    fill_column(f, n, 0.0);
    for (i = 1; i <= nf; i++) {
        f->data[i - 1] = (((gain_term(Kx, i, xQP) + gain_term(Kr, i, r)) + gain_term(Ku1, i, u)) +
                          gain_term(Kv, i, vv)) +
                         gain_term(Kut, i, utarget);
    }

    if (!isQP) {
        /* z = -Hinv*f; with Hinv finite, a non-finite f leaves every entry of z
         * non-finite, so the test of z covers f too. */
        fill_column(zopt, n, 0.0);
        for (i = 0; i < n; i++) {
            for (j = 0; j < n; j++) {
                zopt->data[i] = zopt->data[i] - Hinv->data[i + j * Hinv->size[0]] * f->data[j];
            }
        }
        *qp_status = RHC_QP_SOLVED;
        if (!entries_bounded(zopt->data, n, TQ_FINITE_MAGNITUDE)) {
            *qp_status = RHC_STATUS_NONFINITE;
            fill_column(zopt, n, 0.0);
        }
        return;
    }
    /* The constrained road needs a finite f and a right side it can solve with. */
    ready = entries_bounded(f->data, n, TQ_FINITE_MAGNITUDE) ? right_side_status(b->data, b->size[0])
                                                            : RHC_STATUS_NONFINITE;
    if (ready != RHC_QP_SOLVED) {
        /* A linear term or a right side with nothing to solve: the move is held, and the
         * flags are kept for the next step. */
        *qp_status = ready;
        fill_column(zopt, n, 0.0);
    } else {
        TQX_WORK(&flags16, 1, &lambda, 1);
        len = tqx_numel(active_flags->size, active_flags->ndims);
        tqx_resize(flags16, len, 1);
        for (i = 0; i < len; i++) {
            flags16->data[i] = active_flags->data[i] ? 1 : 0;
        }
        /* The variable count handed over is the one that sized f, so that a fractional
         * degrees cannot make the solver read past f. */
        qpkwik(Linv, Hinv, f, Ac, b, flags16, tq_round_int16(maxiter), tq_round_int16(m),
               tq_round_int16((real_T)n), 1e-6, zopt, lambda, qp_status);
        len = flags16->size[0];
        tqx_resize(active_flags, len, 1);
        for (i = 0; i < len; i++) {
            active_flags->data[i] = flags16->data[i] != 0;
        }
        /* At the limit, infeasible or dependent: the move is held. */
        if (*qp_status <= RHC_QP_AT_LIMIT) {
            fill_column(zopt, n, 0.0);
        } else if (!entries_bounded(zopt->data, n, TQ_FINITE_MAGNITUDE)) {
            *qp_status = RHC_STATUS_NONFINITE;
            fill_column(zopt, n, 0.0);
        }
    }
}
