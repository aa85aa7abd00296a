/* qpkwik: dual active-set solver (Goldfarb-Idnani kind) for min 0.5*z'*H*z + f'*z
 * subject to Ac*z >= b. A warm start repairs the previous active set by dropping rows
 * of negative multiplier; the main phase then adds the most violated row, one at a
 * time, with partial steps that drop blocking rows. Every pass refactorises the active
 * set from scratch with KWIKfactor. */
#include "qpkwik.h"

#include <math.h>

#include "tqx_constants.h"

#include "AddConstraint.h"
#include "DropConstraint.h"
#include "KWIKfactor.h"
#include "Unconstrained.h"
#include "abs_col.h"
#include "fill_column.h"
#include "line_slices.h"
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

/* The working arrays of one solve, all slices of one block sized at the start, so that
 * no pass allocates: views that borrow the block, with their extents kept here; the
 * rows of Ac, each a contiguous stretch (row i at AcT + i*ldT); KWIKfactor's own. */
enum { QP_VIEWS = 12 };
typedef struct qp_work {
    tqxArray_real_T r_inv, active_gain, neg_reduced_hinv, dual_hess, reduced_hinv, r,
        constraint_scale, rhs, sol, z, La, a;
    int32_t extents[QP_VIEWS][2];
    real_T *AcT;
    int32_t ldT;
    kwik_work kwik;
} qp_work;

static int64_t larger(int64_t p, int64_t q)
{
    return p > q ? p : q;
}

/* Sizes *block and carves wk: the five n-by-n matrices with the extents of Linv, r (n), constraint_scale (m, or numel(b) when larger), rhs (numel(f) + n),
 * sol (2n), z and La (n, or the rows of Hinv or Linv when more), the row view a (over
 * AcT), the m rows of Ac copied out and KWIKfactor's arrays. */
static void carve_work(const tqxArray_real_T *Linv, const tqxArray_real_T *Hinv,
                       const tqxArray_real_T *Ac, const tqxArray_real_T *b, int32_t nf,
                       int32_t m, int16_t n, tqxArray_real_T *block, qp_work *wk)
{
    int32_t nv = n > 0 ? n : 0;
    int64_t nn = larger((int64_t)nv * nv, tqx_numel(Linv->size, Linv->ndims));
    int64_t col = larger(nv, larger(Hinv->size[0], Linv->size[0]));
    const struct {
        tqxArray_real_T *view;
        int32_t ndims;
        int64_t count;
    } slices[QP_VIEWS - 1] = {
        {&wk->r_inv, 2, nn},
        {&wk->active_gain, 2, nn},
        {&wk->neg_reduced_hinv, 2, nn},
        {&wk->dual_hess, 2, nn},
        {&wk->reduced_hinv, 2, nn},
        {&wk->r, 1, nv},
        {&wk->constraint_scale, 1, larger(m, tqx_numel(b->size, b->ndims))},
        {&wk->rhs, 1, (int64_t)nf + nv},
        {&wk->sol, 1, 2 * (int64_t)nv},
        {&wk->z, 1, col},
        {&wk->La, 1, col},
    };
    int64_t offset[QP_VIEWS];
    int32_t ldA = Ac->size[0];
    int32_t i, j, k;
    wk->ldT = (int32_t)line_slice(nv, sizeof(real_T));
    offset[0] = 0;
    for (k = 0; k < QP_VIEWS - 1; k++) {
        offset[k + 1] = offset[k] + line_slice(slices[k].count, sizeof(real_T));
    }
    int64_t rows_at = offset[QP_VIEWS - 1];
    int64_t kwik_at = rows_at + (int64_t)wk->ldT * m;
    int64_t total = kwik_at + kwik_work_length(n);
    if (total > TQX_MAX_ELEMENTS) {
        tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:OutOfMemory", 0);
    }
    tqx_resize_nofill(block, (int32_t)total, 1);
    for (k = 0; k < QP_VIEWS - 1; k++) {
        tqx_view(slices[k].view, wk->extents[k], slices[k].ndims, block->data + offset[k],
                 (int32_t)slices[k].count);
        if (slices[k].ndims == 2) {
            wk->extents[k][0] = Linv->size[0];
            wk->extents[k][1] = Linv->size[1];
        }
    }
    /* KWIKfactor's outputs start as zeros; dual_hess and reduced_hinv are written
     * before they are read. */
    for (k = 0; k < 3; k++) {
        tqx_fill(slices[k].view->data, (int32_t)nn, 0.0);
    }
    tqx_view(&wk->a, wk->extents[QP_VIEWS - 1], 1, NULL, nv);
    wk->AcT = block->data + rows_at;
    /* Four rows at a time, so that each column of Ac is read in runs of four. */
    for (i = 0; i + 4 <= m; i += 4) {
        real_T *__restrict d0 = &wk->AcT[(int64_t)i * wk->ldT];
        real_T *__restrict d1 = d0 + wk->ldT;
        real_T *__restrict d2 = d1 + wk->ldT;
        real_T *__restrict d3 = d2 + wk->ldT;
        const real_T *src = &Ac->data[i];
        for (j = 0; j < nv; j++, src += ldA) {
            d0[j] = src[0];
            d1[j] = src[1];
            d2[j] = src[2];
            d3[j] = src[3];
        }
    }
    for (; i < m; i++) {
        real_T *__restrict dst = &wk->AcT[(int64_t)i * wk->ldT];
        const real_T *src = &Ac->data[i];
        for (j = 0; j < nv; j++, src += ldA) {
            dst[j] = *src;
        }
    }
    kwik_work_carve(n, block->data + kwik_at, &wk->kwik);
}

/* a becomes row e (1-based) of Ac, n entries, viewed where the work block holds it. */
static void view_row(qp_work *wk, int32_t e, int32_t n)
{
    wk->a.data = &wk->AcT[(int64_t)(e - 1) * wk->ldT];
    wk->a.size[0] = n;
}

/* The largest |a(j)*x(j)| of n products with NaN products skipped; NaN when every
 * product is NaN or n is 0. The magnitudes (fabs, as muDoubleScalarAbs) are at least
 * +0 and a NaN never passes a comparison, so four running maxima from -1, each
 * replaced only by a strictly larger value, give the value of the first largest entry
 * in any order. */
static real_T row_scale(const real_T *a, const real_T *x, int32_t n)
{
    real_T s0 = -1.0, s1 = -1.0, s2 = -1.0, s3 = -1.0;
    real_T v;
    int32_t j = 0;
    for (; j + 4 <= n; j += 4) {
        v = fabs(a[j] * x[j]);
        s0 = v > s0 ? v : s0;
        v = fabs(a[j + 1] * x[j + 1]);
        s1 = v > s1 ? v : s1;
        v = fabs(a[j + 2] * x[j + 2]);
        s2 = v > s2 ? v : s2;
        v = fabs(a[j + 3] * x[j + 3]);
        s3 = v > s3 ? v : s3;
    }
    for (; j < n; j++) {
        v = fabs(a[j] * x[j]);
        s0 = v > s0 ? v : s0;
    }
    s0 = s1 > s0 ? s1 : s0;
    s2 = s3 > s2 ? s3 : s2;
    s0 = s2 > s0 ? s2 : s0;
    return s0 < 0.0 ? txGetNaN() : s0;
}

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
    tqxArray_real_T *block = NULL;
    qp_work wk;
    tqxArray_real_T *r_inv = &wk.r_inv;
    tqxArray_real_T *active_gain = &wk.active_gain;
    tqxArray_real_T *neg_reduced_hinv = &wk.neg_reduced_hinv;
    tqxArray_real_T *dual_hess = &wk.dual_hess;
    tqxArray_real_T *r = &wk.r;
    tqxArray_real_T *constraint_scale = &wk.constraint_scale;
    tqxArray_real_T *rhs = &wk.rhs;
    tqxArray_real_T *sol = &wk.sol;
    tqxArray_real_T *a = &wk.a;
    tqxArray_real_T *reduced_hinv = &wk.reduced_hinv;
    tqxArray_real_T *z = &wk.z;
    tqxArray_real_T *La = &wk.La;
    const real_T *AcT;
    /* Arrays are sized for the rows and variables that exist: a negative count
     * examines nothing. */
    int32_t mrows = m > 0 ? m : 0;
    int32_t nvars = n > 0 ? n : 0;
    int32_t ldT;
    int32_t nf = tqx_numel(f->size, f->ndims);
    int16_t n_active = 0;
    int16_t drop_budget, d, e;
    int32_t i, j, k, v;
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
    TQX_INIT(&block, 1);
    tqx_resize(active_list, mrows, 1);
    tqx_fill(active_list->data, mrows, (int16_t)0);
    carve_work(Linv, Hinv, Ac, b, nf, mrows, n, block, &wk);
    AcT = wk.AcT;
    ldT = wk.ldT;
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
            if (KWIKfactor_work(Ac, active_list, n_active, Linv, r_inv, active_gain,
                                neg_reduced_hinv, n, &wk.kwik) < 0.0) {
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
            const real_T *acrow = &AcT[(int64_t)i * ldT];
            if (!scale_current) {
                constraint_scale->data[i] = muDoubleScalarMax(constraint_scale->data[i],
                                                              row_scale(acrow, x->data, nvars));
            }
            if (active_flags->data[i] == 0) {
                s = ((xdot(nvars, acrow, x->data)) - b->data[i]) / constraint_scale->data[i];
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
            view_row(&wk, e, nvars);
            if (n_active == 0) {
                mtimes(Hinv, a, z);
            } else {
                if (KWIKfactor_work(Ac, active_list, n_active, Linv, r_inv, active_gain,
                                    neg_reduced_hinv, n, &wk.kwik) <= 0.0) {
                    *qp_status = -2.0;
                    goto done;
                }
                for (i = 0; i < n * n; i++) {
                    reduced_hinv->data[i] = -neg_reduced_hinv->data[i];
                }
                mtimes(reduced_hinv, a, z);
                for (i = 0; i < n_active; i++) {
                    r->data[i] = xdot(n, a->data, &active_gain->data[i * active_gain->size[0]]);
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
    TQX_FREE(&block);
    TQX_FREE(&active_list);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
