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
#include "rhc_status.h"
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

/* One solve's problem, active set and working views, handed from phase to phase.
 * Linv, Hinv, f, Ac and b are the caller's and read only; active_flags, x, lambda and
 * status are the caller's outputs, written as the solve goes. */
typedef struct qp_solve {
    const tqxArray_real_T *Linv, *Hinv, *f, *Ac, *b;
    tqxArray_int16_T *active_flags;
    tqxArray_int16_T *active_list; /* the active rows (1-based), ascending, n_active of them */
    tqxArray_real_T *x, *lambda;
    real_T *status; /* RHC_QP_SOLVED + the iterations so far, until the solve ends */
    real_T feas_tol;
    int32_t mrows, nvars; /* m and n, negative counts taken as 0 */
    int32_t nf;           /* numel(f) */
    int16_t maxiter, n, n_active;
    boolean_T scale_current; /* constraint_scale is up to date for this x */
    qp_work wk;
} qp_solve;

/* Whether the iterations so far exceed the limit. */
static boolean_T over_limit(const qp_solve *s)
{
    return (int32_t)*s->status > s->maxiter;
}

/* KWIKfactor of the active rows into the work views: false when they are dependent. */
static boolean_T factor_active_set(qp_solve *s)
{
    qp_work *wk = &s->wk;
    return KWIKfactor_work(s->Ac, s->active_list, s->n_active, s->Linv, &wk->r_inv,
                           &wk->active_gain, &wk->neg_reduced_hinv, s->n,
                           &wk->kwik) == RHC_FACTOR_OK;
}

/* sol = the minimiser xa (first n entries) and the multipliers la (next n_active) of the
 * problem with the active rows held as equalities, from rhs = [f; b(active rows)] and
 * the factors KWIKfactor left in the work views. */
static void solve_on_active_set(qp_solve *s)
{
    qp_work *wk = &s->wk;
    const real_T *ri = wk->r_inv.data;
    const real_T *nrh = wk->neg_reduced_hinv.data;
    const real_T *ag = wk->active_gain.data;
    real_T *dh = wk->dual_hess.data;
    real_T *rhs = wk->rhs.data;
    real_T *sol = wk->sol.data;
    int16_t n = s->n;
    int16_t k_active = s->n_active;
    int32_t i, j, k;
    real_T t;
    for (i = 0; i < k_active; i++) {
        rhs[n + i] = s->b->data[s->active_list->data[i] - 1];
    }
    for (i = 0; i < k_active; i++) {
        for (j = i; j < k_active; j++) {
            t = 0.0;
            for (k = 0; k < k_active; k++) {
                t += ri[i + k * n] * ri[j + k * n];
            }
            dh[j + i * n] = t;
            dh[i + j * n] = t;
        }
    }
    /* neg_reduced_hinv is symmetric element for element, so its row i is its column i. */
    for (i = 0; i < n; i++) {
        t = xdot(n, &nrh[i * n], rhs);
        for (j = 0; j < k_active; j++) {
            t += ag[i + j * n] * rhs[n + j];
        }
        sol[i] = t;
    }
    for (i = 0; i < k_active; i++) {
        t = xdot(n, &ag[i * n], rhs);
        for (j = 0; j < k_active; j++) {
            t += dh[i + j * n] * rhs[n + j];
        }
        sol[n + i] = t;
    }
}

/* The warm start: solve with the flagged rows held as equalities; drop the row of most
 * negative multiplier until the set is dual feasible, within a budget. Returns true
 * when the main phase starts from here (dual feasible, or at the iteration limit),
 * false when the set emptied or was reset, and the solve starts cold. */
static boolean_T warm_start(qp_solve *s)
{
    qp_work *wk = &s->wk;
    const real_T *sol = wk->sol.data;
    int16_t n = s->n;
    int16_t drop_budget, d;
    int32_t i, v;
    real_T cmin;
    fill_column(&wk->rhs, s->nf + s->nvars, 0.0);
    for (i = 0; i < s->nf; i++) {
        wk->rhs.data[i] = s->f->data[i];
    }
    fill_column(&wk->sol, 2 * s->nvars, 0.0);
    v = muIntScalarMax_sint16((int16_t)(3 * s->n_active), 50);
    drop_budget = (int16_t)(v / 10 + (v % 10 >= 5 ? 1 : 0));
    for (;;) {
        if (s->n_active < 1) {
            return false;
        }
        if (over_limit(s)) {
            return true;
        }
        if (!factor_active_set(s)) {
            cold_reset(s->active_flags, s->active_list, &s->n_active, s->mrows);
            continue;
        }
        solve_on_active_set(s);
        cmin = DROP_THRESHOLD;
        d = 0;
        for (i = 0; i < s->n_active; i++) {
            s->lambda->data[s->active_list->data[i] - 1] = sol[n + i];
            if (sol[n + i] < cmin) {
                cmin = sol[n + i];
                d = (int16_t)(i + 1);
            }
        }
        if (d == 0) {
            for (i = 0; i < n; i++) {
                s->x->data[i] = sol[i];
            }
            return true;
        }
        *s->status = *s->status + 1.0;
        if ((int32_t)*s->status > drop_budget) {
            cold_reset(s->active_flags, s->active_list, &s->n_active, s->mrows);
            continue;
        }
        s->lambda->data[s->active_list->data[d - 1] - 1] = 0.0;
        DropConstraint(d, s->active_flags, s->active_list, &s->n_active);
    }
}

/* The entering row (1-based), 0 when none: the inactive row of most negative scaled
 * residual below -feas_tol, the lowest-numbered on ties; a NaN residual never enters.
 * Brings the row scales up to date on the way when they are not. */
static int16_t entering_row(qp_solve *s)
{
    qp_work *wk = &s->wk;
    real_T *scale = wk->constraint_scale.data;
    const real_T *x = s->x->data;
    real_T cmin = -s->feas_tol;
    real_T res;
    int16_t e = 0;
    int32_t i;
    for (i = 0; i < s->mrows; i++) {
        const real_T *acrow = &wk->AcT[(int64_t)i * wk->ldT];
        if (!s->scale_current) {
            scale[i] = muDoubleScalarMax(scale[i], row_scale(acrow, x, s->nvars));
        }
        if (s->active_flags->data[i] == 0) {
            res = ((xdot(s->nvars, acrow, x)) - s->b->data[i]) / scale[i];
            if (res < cmin) {
                cmin = res;
                e = (int16_t)(i + 1);
            }
        }
    }
    s->scale_current = true;
    return e;
}

/* The directions for the entering row a: z = -neg_reduced_hinv*a, the move of x per
 * unit step (Hinv*a while no row is active), and r(i) = a'*active_gain(:, i), the fall
 * of each active multiplier per unit step. False when the active set cannot be
 * factorised (the status is then dependent). */
static boolean_T step_direction(qp_solve *s)
{
    qp_work *wk = &s->wk;
    int16_t n = s->n;
    int32_t i;
    if (s->n_active == 0) {
        mtimes(s->Hinv, &wk->a, &wk->z);
        return true;
    }
    if (!factor_active_set(s)) {
        *s->status = RHC_QP_DEPENDENT;
        return false;
    }
    for (i = 0; i < n * n; i++) {
        wk->reduced_hinv.data[i] = -wk->neg_reduced_hinv.data[i];
    }
    mtimes(&wk->reduced_hinv, &wk->a, &wk->z);
    for (i = 0; i < s->n_active; i++) {
        wk->r.data[i] =
            xdot(n, wk->a.data, &wk->active_gain.data[i * wk->active_gain.size[0]]);
    }
    return true;
}

/* The partial step: the first active row of smallest ratio lambda / r among r > 1e-12
 * blocks the step. Returns its position in the active list (1-based) and its ratio in
 * *t1, or 0 when no row blocks. */
static int16_t blocking_row(const qp_solve *s, real_T *t1)
{
    const real_T *r = s->wk.r.data;
    int16_t d = 0;
    int32_t i;
    real_T ratio;
    *t1 = 0.0;
    for (i = 0; i < s->n_active; i++) {
        if (r[i] > BLOCKING_PIVOT) {
            ratio = s->lambda->data[s->active_list->data[i] - 1] / r[i];
            if (d == 0 || ratio < *t1) {
                *t1 = ratio;
                d = (int16_t)(i + 1);
            }
        }
    }
    return d;
}

/* The full step onto the entering row e, in *t2: whether it is taken.
 * w = z.a = ||J2'*a||^2 = ||Q2'*(Linv*a)||^2 is zero exactly when a depends on the
 * active normals, but rounding leaves it at +-eps^2 of the data's scale, and a rounded
 * positive w would give a step of ~1e30 that reports an infeasible problem as solved.
 * A w that clears 100 * n * eps * ||Linv*a||^2 (an angle of more than about 1e-6
 * between Linv*a and the active span) is far above that rounding and is taken. A
 * smaller positive w may still be sound (a row nearly parallel to the active ones, on a
 * feasible problem): its step is tried, and taken only when the point reached meets the
 * entering row and keeps the active rows within feas_tol of their scales, with the
 * rounding of those residuals counted against it. A step made of rounding breaks one
 * of them by about the infeasibility it would hide. */
static boolean_T full_step(qp_solve *s, int16_t e, real_T *t2)
{
    qp_work *wk = &s->wk;
    const tqxArray_real_T *a = &wk->a;
    int32_t k = tqx_numel(wk->z.size, wk->z.ndims);
    real_T w, la;
    boolean_T take = false;
    *t2 = 0.0;
    if (k > 0) {
        w = xdot(k, wk->z.data, a->data);
        mtimes(s->Linv, a, &wk->La);
        la = norm(&wk->La);
        if (!(w <= 0.0)) {
            *t2 = (s->b->data[e - 1] - xdot(s->nvars, a->data, s->x->data)) / w;
            take = !(w <= FULL_STEP_GUARD * s->n * TQX_EPS * (la * la)) ||
                   full_step_holds(s->Ac, s->b, e, s->active_list, s->n_active, s->x, &wk->z,
                                   *t2, s->nvars, &wk->constraint_scale, s->feas_tol);
            if (!take) {
                *t2 = 0.0;
            }
        }
    }
    return take;
}

/* One iteration for the entering row *e: the direction, the step t (the smaller of the
 * partial and the full step), the multipliers and x moved by it, and the active set
 * changed: the blocking row dropped when the partial step is the one taken, the
 * entering row added (and *e cleared) when the full step is. False when the solve ends
 * here (dependent, or infeasible: no step), with its status set. */
static boolean_T iterate(qp_solve *s, int16_t *e)
{
    qp_work *wk = &s->wk;
    real_T *lambda = s->lambda->data;
    real_T t, t1, t2;
    int16_t d;
    int32_t i, k;
    boolean_T has_t1, has_t2;
    view_row(wk, *e, s->nvars);
    if (!step_direction(s)) {
        return false;
    }
    d = blocking_row(s, &t1);
    has_t1 = d != 0;
    has_t2 = full_step(s, *e, &t2);
    if (!has_t1 && !has_t2) {
        *s->status = RHC_QP_INFEASIBLE;
        return false;
    }
    if (!has_t1) {
        t = t2;
    } else if (!has_t2) {
        t = t1;
    } else {
        t = muDoubleScalarMin(t1, t2);
    }
    for (i = 0; i < s->n_active; i++) {
        k = s->active_list->data[i] - 1;
        lambda[k] = lambda[k] - wk->r.data[i] * t;
        if (lambda[k] < 0.0) {
            lambda[k] = 0.0;
        }
    }
    lambda[*e - 1] = lambda[*e - 1] + t;
    if (has_t1 && t == t1) {
        DropConstraint(d, s->active_flags, s->active_list, &s->n_active);
    }
    if (has_t2) {
        for (i = 0; i < s->nvars; i++) {
            s->x->data[i] = s->x->data[i] + t * wk->z.data[i];
        }
        if (t == t2) {
            AddConstraint(*e, s->active_flags, s->active_list, &s->n_active);
            *e = 0;
        }
    }
    return true;
}

/* The rescaling: once the norm of x has moved by more than NORM_CHANGE since the
 * scales were last restarted (from *x0norm), the row scales restart from
 * max(|b|, 1) and are brought up to date at the next scan. */
static void rescale(qp_solve *s, real_T *x0norm)
{
    tqxArray_real_T *scale = &s->wk.constraint_scale;
    real_T x1norm = norm(s->x);
    int32_t i, k;
    if (muDoubleScalarAbs(x1norm - *x0norm) > NORM_CHANGE) {
        *x0norm = x1norm;
        abs_col(s->b, scale);
        k = scale->size[0];
        for (i = 0; i < k; i++) {
            scale->data[i] = muDoubleScalarMax(scale->data[i], 1.0);
        }
        s->scale_current = false;
    }
}

/* The main phase: add the entering row of each scan, iterating on it until it is
 * active or the solve ends, until no row is violated (solved) or the limit is passed. */
static void main_phase(qp_solve *s)
{
    real_T x0norm = norm(s->x);
    int16_t e;
    for (;;) {
        if (over_limit(s)) {
            *s->status = RHC_QP_AT_LIMIT;
            return;
        }
        e = entering_row(s);
        if (e == 0) {
            return;
        }
        while (e > 0 && !over_limit(s)) {
            if (!iterate(s, &e)) {
                return;
            }
            *s->status = *s->status + 1.0;
        }
        rescale(s, &x0norm);
    }
}

extern "C" void qpkwik(const tqxArray_real_T *Linv, const tqxArray_real_T *Hinv,
                       const tqxArray_real_T *f, const tqxArray_real_T *Ac,
                       const tqxArray_real_T *b, tqxArray_int16_T *active_flags,
                       int16_t maxiter, int16_t m, int16_t n, real_T feas_tol,
                       tqxArray_real_T *x, tqxArray_real_T *lambda, real_T *qp_status)
{
    tqxArray_int16_T *active_list;
    tqxArray_real_T *block;
    qp_solve s;
    int32_t i;

    /* Arrays are sized for the rows and variables that exist: a negative count
     * examines nothing. */
    s.mrows = m > 0 ? m : 0;
    s.nvars = n > 0 ? n : 0;
    *qp_status = RHC_QP_SOLVED;
    fill_column(lambda, s.mrows, 0.0);
    fill_column(x, s.nvars, 0.0);
    if (m == 0) {
        Unconstrained(Hinv, f, x, n);
        return;
    }

    TQX_WORK(&active_list, 1, &block, 1);
    s.Linv = Linv;
    s.Hinv = Hinv;
    s.f = f;
    s.Ac = Ac;
    s.b = b;
    s.active_flags = active_flags;
    s.active_list = active_list;
    s.x = x;
    s.lambda = lambda;
    s.status = qp_status;
    s.feas_tol = feas_tol;
    s.nf = tqx_numel(f->size, f->ndims);
    s.maxiter = maxiter;
    s.n = n;
    s.n_active = 0;
    s.scale_current = false;
    tqx_resize(active_list, s.mrows, 1);
    tqx_fill(active_list->data, s.mrows, (int16_t)0);
    carve_work(Linv, Hinv, Ac, b, s.nf, s.mrows, n, block, &s.wk);
    fill_column(&s.wk.r, s.nvars, 0.0);
    fill_column(&s.wk.constraint_scale, s.mrows, 1.0);

    for (i = 0; i < s.mrows; i++) {
        if (active_flags->data[i] == 1) {
            active_list->data[s.n_active] = (int16_t)(i + 1);
            s.n_active++;
        }
    }
    /* More flagged rows than variables cannot all be active (and would not fit the
     * n-by-n factors): start cold, as from an empty set. */
    if (s.n_active > n) {
        cold_reset(active_flags, active_list, &s.n_active, s.mrows);
    }
    if (s.n_active == 0 || !warm_start(&s)) {
        /* Cold start. */
        fill_column(lambda, s.mrows, 0.0);
        Unconstrained(Hinv, f, x, n);
    }
    main_phase(&s);
}
