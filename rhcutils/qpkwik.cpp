/* qpkwik: dual active-set solver (Goldfarb-Idnani kind) for min 0.5*z'*H*z + f'*z
 * subject to Ac*z >= b. A warm start repairs the previous active set by dropping rows
 * of negative multiplier; the main phase then adds the most violated row, one at a
 * time, with partial steps that drop blocking rows. Every pass refactorises the active
 * set from scratch with KWIKfactor. */
#include "qpkwik.h"

#include "tqx_constants.h"

#include "AddConstraint.h"
#include "DropConstraint.h"
#include "KWIKfactor.h"
#include "Unconstrained.h"
#include "abs_col.h"
#include "abs_row.h"
#include "extreme_skip_nan.h"
#include "fill_column.h"
#include "mtimes.h"
#include "norm.h"
#include "xdot.h"

/* A warm-start multiplier below this is negative enough to drop its row. */
#define DROP_THRESHOLD -1e-12
/* A dual step component r(i) above this can block the step. */
#define BLOCKING_PIVOT 1e-12
/* The norm of x must move by more than this to restart the row scales. */
#define NORM_CHANGE 1e-3
/* A full step whose w = ||J2'*a||^2 is above FULL_STEP_GUARD * n * eps * ||Linv*a||^2
 * is taken; a smaller positive w only when the point it reaches holds the rows (see
 * the comment at the full step). */
#define FULL_STEP_GUARD 100.0

/* Cold reset: no row active, every flag and list position 0 (m entries each). */
static void cold_reset(tqxArray_int16_T *active_flags, tqxArray_int16_T *active_list,
                       int16_t *n_active, int32_t m)
{
    tqx_resize(active_flags, m, 1);
    tqx_fill(active_flags->data, m, (int16_t)0);
    tqx_resize(active_list, m, 1);
    tqx_fill(active_list->data, m, (int16_t)0);
    *n_active = 0;
}

/* Whether row i (0-based) of Ac holds, as an equality, at the point x + t*z that the
 * full step would reach (n entries each): the residual there, plus the rounding bound
 * of the sum that forms it, is at most feas_tol times the row's scale. A NaN fails. */
static boolean_T row_holds_at_step(const tqxArray_real_T *Ac, const tqxArray_real_T *b,
                                   int32_t i, const real_T *x, const real_T *z, real_T t,
                                   int32_t n, real_T scale, real_T feas_tol)
{
    int32_t ldA = Ac->size[0];
    real_T sum = 0.0;
    real_T mag = muDoubleScalarAbs(b->data[i]);
    real_T term;
    int32_t j;
    for (j = 0; j < n; j++) {
        term = Ac->data[i + j * ldA] * (x[j] + t * z[j]);
        sum += term;
        mag += muDoubleScalarAbs(term);
    }
    sum -= b->data[i];
    return muDoubleScalarAbs(sum) + (real_T)(n + 1) * TQX_EPS * mag <= feas_tol * scale;
}

/* Whether the full step x + t*z meets the entering row e (1-based) and keeps every
 * active row, each within the solver's tolerance at its scale. */
static boolean_T full_step_holds(const tqxArray_real_T *Ac, const tqxArray_real_T *b,
                                 int16_t e, const tqxArray_int16_T *active_list,
                                 int16_t n_active, const tqxArray_real_T *x,
                                 const tqxArray_real_T *z, real_T t, int32_t n,
                                 const tqxArray_real_T *constraint_scale, real_T feas_tol)
{
    int32_t i, row;
    if (!row_holds_at_step(Ac, b, e - 1, x->data, z->data, t, n,
                           constraint_scale->data[e - 1], feas_tol)) {
        return false;
    }
    for (i = 0; i < n_active; i++) {
        row = active_list->data[i] - 1;
        if (!row_holds_at_step(Ac, b, row, x->data, z->data, t, n,
                               constraint_scale->data[row], feas_tol)) {
            return false;
        }
    }
    return true;
}

extern "C" void qpkwik(const tqxArray_real_T *Linv, const tqxArray_real_T *Hinv,
                       const tqxArray_real_T *f, const tqxArray_real_T *Ac,
                       const tqxArray_real_T *b, tqxArray_int16_T *active_flags,
                       int16_t maxiter, int16_t m, int16_t n, real_T feas_tol,
                       tqxArray_real_T *x, tqxArray_real_T *lambda, real_T *qp_status)
{
    tqxArray_int16_T *active_list = NULL;
    tqxArray_real_T *r_inv = NULL;
    tqxArray_real_T *active_gain = NULL;
    tqxArray_real_T *neg_reduced_hinv = NULL;
    tqxArray_real_T *dual_hess = NULL;
    tqxArray_real_T *r = NULL;
    tqxArray_real_T *constraint_scale = NULL;
    tqxArray_real_T *rhs = NULL;
    tqxArray_real_T *sol = NULL;
    tqxArray_real_T *prod = NULL;
    tqxArray_real_T *prod_abs = NULL;
    tqxArray_real_T *a = NULL;
    tqxArray_real_T *gain_col = NULL;
    tqxArray_real_T *reduced_hinv = NULL;
    tqxArray_real_T *z = NULL;
    tqxArray_real_T *La = NULL;
    /* Arrays are sized for the rows and variables that exist: a negative count
     * examines nothing. */
    int32_t mrows = m > 0 ? m : 0;
    int32_t nvars = n > 0 ? n : 0;
    int32_t ldA = Ac->size[0];
    int32_t nf = tqx_numel(f->size, f->ndims);
    int16_t n_active = 0;
    int16_t drop_budget, d, e;
    int32_t i, j, k, v, row;
    boolean_T scale_current = false;
    boolean_T dual_feasible = false;
    real_T x0norm, x1norm, cmin, s, t, t1, t2, w;
    boolean_T has_t1, has_t2;

    *qp_status = 1.0;
    fill_column(lambda, mrows, 0.0);
    fill_column(x, nvars, 0.0);
    if (m == 0) {
        Unconstrained(Hinv, f, x, n);
        return;
    }

    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&active_list, 1);
    TQX_INIT(&r_inv, 2);
    TQX_INIT(&active_gain, 2);
    TQX_INIT(&neg_reduced_hinv, 2);
    TQX_INIT(&dual_hess, 2);
    TQX_INIT(&r, 1);
    TQX_INIT(&constraint_scale, 1);
    TQX_INIT(&rhs, 1);
    TQX_INIT(&sol, 1);
    TQX_INIT(&prod, 2);
    TQX_INIT(&prod_abs, 2);
    TQX_INIT(&a, 1);
    TQX_INIT(&gain_col, 1);
    TQX_INIT(&reduced_hinv, 2);
    TQX_INIT(&z, 1);
    TQX_INIT(&La, 1);
    tqx_resize(active_list, mrows, 1);
    tqx_fill(active_list->data, mrows, (int16_t)0);
    tqx_resize(r_inv, Linv->size[0], Linv->size[1]);
    tqx_resize(active_gain, Linv->size[0], Linv->size[1]);
    tqx_resize(neg_reduced_hinv, Linv->size[0], Linv->size[1]);
    tqx_resize(dual_hess, Linv->size[0], Linv->size[1]);
    fill_column(r, nvars, 0.0);
    fill_column(constraint_scale, mrows, 1.0);

    for (i = 0; i < mrows; i++) {
        if (active_flags->data[i] == 1) {
            active_list->data[n_active] = (int16_t)(i + 1);
            n_active++;
        }
    }
    /* More flagged rows than variables cannot all be active (and would not fit the
     * n-by-n factors): start cold, as from an empty set. */
    if (n_active > n) {
        cold_reset(active_flags, active_list, &n_active, mrows);
    }

    if (n_active > 0) {
        /* Warm start: solve with the flagged rows held as equalities; drop the row of
         * most negative multiplier until the set is dual feasible, within a budget. */
        fill_column(rhs, nf + nvars, 0.0);
        for (i = 0; i < nf; i++) {
            rhs->data[i] = f->data[i];
        }
        fill_column(sol, 2 * nvars, 0.0);
        v = muIntScalarMax_sint16((int16_t)(3 * n_active), 50);
        drop_budget = (int16_t)(v / 10 + (v % 10 >= 5 ? 1 : 0));
        for (;;) {
            if (dual_feasible) {
                goto main_phase;
            }
            if (n_active < 1) {
                break;
            }
            if ((int32_t)*qp_status > maxiter) {
                goto main_phase;
            }
            if (KWIKfactor(Ac, active_list, n_active, Linv, r_inv, active_gain,
                           neg_reduced_hinv, n) < 0.0) {
                cold_reset(active_flags, active_list, &n_active, mrows);
                continue;
            }
            for (i = 0; i < n_active; i++) {
                rhs->data[n + i] = b->data[active_list->data[i] - 1];
            }
            for (i = 0; i < n_active; i++) {
                for (j = i; j < n_active; j++) {
                    s = 0.0;
                    for (k = 0; k < n_active; k++) {
                        s += r_inv->data[i + k * n] * r_inv->data[j + k * n];
                    }
                    dual_hess->data[j + i * n] = s;
                    dual_hess->data[i + j * n] = s;
                }
            }
            /* neg_reduced_hinv is symmetric element for element, so its row i is its
             * column i. The first n entries of sol are the minimiser xa, the next
             * n_active the multipliers la. */
            for (i = 0; i < n; i++) {
                s = xdot(n, &neg_reduced_hinv->data[i * n], rhs->data);
                for (j = 0; j < n_active; j++) {
                    s += active_gain->data[i + j * n] * rhs->data[n + j];
                }
                sol->data[i] = s;
            }
            for (i = 0; i < n_active; i++) {
                s = xdot(n, &active_gain->data[i * n], rhs->data);
                for (j = 0; j < n_active; j++) {
                    s += dual_hess->data[i + j * n] * rhs->data[n + j];
                }
                sol->data[n + i] = s;
            }
            cmin = DROP_THRESHOLD;
            d = 0;
            for (i = 0; i < n_active; i++) {
                lambda->data[active_list->data[i] - 1] = sol->data[n + i];
                if (sol->data[n + i] < cmin) {
                    cmin = sol->data[n + i];
                    d = (int16_t)(i + 1);
                }
            }
            if (d == 0) {
                for (i = 0; i < n; i++) {
                    x->data[i] = sol->data[i];
                }
                dual_feasible = true;
                continue;
            }
            *qp_status = *qp_status + 1.0;
            if ((int32_t)*qp_status > drop_budget) {
                cold_reset(active_flags, active_list, &n_active, mrows);
                continue;
            }
            lambda->data[active_list->data[d - 1] - 1] = 0.0;
            DropConstraint(d, active_flags, active_list, &n_active);
        }
    }

    /* Cold start. */
    fill_column(lambda, mrows, 0.0);
    Unconstrained(Hinv, f, x, n);

main_phase:
    x0norm = norm(x);
    for (;;) {
        if ((int32_t)*qp_status > maxiter) {
            *qp_status = 0.0;
            goto done;
        }
        /* Scan: the inactive row of most negative scaled residual below -feas_tol
         * enters, the lowest-numbered on ties; a NaN residual never enters. */
        cmin = -feas_tol;
        e = 0;
        for (i = 0; i < mrows; i++) {
            if (!scale_current) {
                tqx_resize(prod, 1, nvars);
                for (j = 0; j < nvars; j++) {
                    prod->data[j] = Ac->data[i + j * ldA] * x->data[j];
                }
                abs_row(prod, prod_abs);
                constraint_scale->data[i] = muDoubleScalarMax(constraint_scale->data[i],
                                                              extreme_skip_nan(prod_abs->data, nvars, true, NULL));
            }
            if (active_flags->data[i] == 0) {
                row = i + 1;
                tqx_take_rows(Ac, &row, 1, a);
                s = ((xdot(nvars, a->data, x->data)) - b->data[i]) / constraint_scale->data[i];
                if (s < cmin) {
                    cmin = s;
                    e = (int16_t)(i + 1);
                }
            }
        }
        scale_current = true;
        if (e == 0) {
            goto done;
        }

        while (e > 0 && (int32_t)*qp_status <= maxiter) {
            row = e;
            tqx_take_rows(Ac, &row, 1, a);
            if (n_active == 0) {
                mtimes(Hinv, a, z);
            } else {
                if (KWIKfactor(Ac, active_list, n_active, Linv, r_inv, active_gain,
                               neg_reduced_hinv, n) <= 0.0) {
                    *qp_status = -2.0;
                    goto done;
                }
                tqx_copy(neg_reduced_hinv, reduced_hinv);
                for (i = 0; i < n * n; i++) {
                    reduced_hinv->data[i] = -reduced_hinv->data[i];
                }
                mtimes(reduced_hinv, a, z);
                for (i = 0; i < n_active; i++) {
                    row = i + 1;
                    tqx_take_columns(active_gain, &row, 1, gain_col);
                    r->data[i] = xdot(n, a->data, gain_col->data);
                }
            }

            /* Partial step: the first active row of smallest ratio lambda / r among
             * r > 1e-12 blocks the step. */
            d = 0;
            t1 = 0.0;
            has_t1 = false;
            for (i = 0; i < n_active; i++) {
                if (r->data[i] > BLOCKING_PIVOT) {
                    s = lambda->data[active_list->data[i] - 1] / r->data[i];
                    if (!has_t1 || s < t1) {
                        t1 = s;
                        d = (int16_t)(i + 1);
                        has_t1 = true;
                    }
                }
            }

            /* Full step. w = z.a = ||J2'*a||^2 = ||Q2'*(Linv*a)||^2 is zero exactly when
             * a depends on the active normals, but rounding leaves it at +-eps^2 of the
             * data's scale, and a rounded positive w would give a step of ~1e30 that
             * reports an infeasible problem as solved. A w that clears
             * 100 * n * eps * ||Linv*a||^2 (an angle of more than about 1e-6 between
             * Linv*a and the active span) is far above that rounding and is taken. A
             * smaller positive w may still be sound (a row nearly parallel to the active
             * ones, on a feasible problem): its step is tried, and taken only when the
             * point reached meets the entering row and keeps the active rows within
             * feas_tol of their scales, with the rounding of those residuals counted
             * against it. A step made of rounding breaks one of them by about the
             * infeasibility it would hide. */
            t2 = 0.0;
            has_t2 = false;
            k = tqx_numel(z->size, z->ndims);
            if (k > 0) {
                w = xdot(k, z->data, a->data);
                mtimes(Linv, a, La);
                s = norm(La);
                if (!(w <= 0.0)) {
                    t2 = (b->data[e - 1] - xdot(nvars, a->data, x->data)) / w;
                    has_t2 = !(w <= FULL_STEP_GUARD * n * TQX_EPS * (s * s)) ||
                             full_step_holds(Ac, b, e, active_list, n_active, x, z, t2, nvars,
                                             constraint_scale, feas_tol);
                    if (!has_t2) {
                        t2 = 0.0;
                    }
                }
            }

            if (!has_t1 && !has_t2) {
                *qp_status = -1.0;
                goto done;
            }
            if (!has_t1) {
                t = t2;
            } else if (!has_t2) {
                t = t1;
            } else {
                t = muDoubleScalarMin(t1, t2);
            }

            for (i = 0; i < n_active; i++) {
                k = active_list->data[i] - 1;
                lambda->data[k] = lambda->data[k] - r->data[i] * t;
                if (lambda->data[k] < 0.0) {
                    lambda->data[k] = 0.0;
                }
            }
            lambda->data[e - 1] = lambda->data[e - 1] + t;
            if (has_t1 && t == t1) {
                DropConstraint(d, active_flags, active_list, &n_active);
            }
            if (has_t2) {
                for (i = 0; i < nvars; i++) {
                    x->data[i] = x->data[i] + t * z->data[i];
                }
                if (t == t2) {
                    AddConstraint(e, active_flags, active_list, &n_active);
                    e = 0;
                }
            }
            *qp_status = *qp_status + 1.0;
        }

        x1norm = norm(x);
        if (muDoubleScalarAbs(x1norm - x0norm) > NORM_CHANGE) {
            x0norm = x1norm;
            abs_col(b, constraint_scale);
            k = constraint_scale->size[0];
            for (i = 0; i < k; i++) {
                constraint_scale->data[i] = muDoubleScalarMax(constraint_scale->data[i], 1.0);
            }
            scale_current = false;
        }
    }

done:
    TQX_FREE(&La);
    TQX_FREE(&z);
    TQX_FREE(&reduced_hinv);
    TQX_FREE(&gain_col);
    TQX_FREE(&a);
    TQX_FREE(&prod_abs);
    TQX_FREE(&prod);
    TQX_FREE(&sol);
    TQX_FREE(&rhs);
    TQX_FREE(&constraint_scale);
    TQX_FREE(&r);
    TQX_FREE(&dual_hess);
    TQX_FREE(&neg_reduced_hinv);
    TQX_FREE(&active_gain);
    TQX_FREE(&r_inv);
    TQX_FREE(&active_list);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
