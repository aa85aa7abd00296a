/* regionsolid: whether a ball of the given radius fits in {x : A x <= b}, from a
 * certificate at a start point x0 or else by bisection on the inscribed radius
 * (polyradius_nnls). */
#include "regionsolid.h"
#include "check_polyhedron.h"
#include "extreme_skip_nan.h"
#include "eye.h"
#include "mldivide.h"
#include "mtimes.h"
#include "norm.h"
#include "norm_row.h"
#include "rdivide.h"
#include "regionseed.h"
#include "slack_solve.h"

extern "C" boolean_T polyradius_nnls(tqxArray_real_T *A, tqxArray_real_T *b, real_T radius,
                                     tqxArray_real_T *x, real_T maxiterBS, real_T nnlstol,
                                     real_T maxiterNNLS, tqxArray_real_T *row_norms,
                                     tqxArray_real_T *slack)
{
    tqxArray_real_T *dist, *d;
    int32_t mb = b->size[0];
    int32_t k;
    real_T lo, hi, passes, mid, nr, prev_lo, prev_hi;
    boolean_T fits, decided;
    if (mb < 1) {
        /* No face to move: every ball fits. */
        return true;
    }
    TQX_WORK(&dist, 1, &d, 1);
    /* lo: the radius of the ball around the start point that touches the nearest face. */
    rdivide(slack, row_norms, dist);
    lo = extreme_skip_nan(dist->data, mb, false, NULL);
    hi = radius + 1.0;
    passes = 0.0;
    tqx_resize(d, mb, 1);
    /* Every test is written so that a NaN ends the loop. */
    while (hi - lo > nnlstol) {
        if (!(hi >= radius) || !(radius >= lo) || !(passes < maxiterBS)) {
            break;
        }
        passes += 1.0;
        mid = (hi + lo) / 2.0;
        /* Every face moved inward by mid; is the shrunken polyhedron non-empty? */
        for (k = 0; k < mb; k++) {
            d->data[k] = b->data[k] - row_norms->data[k] * mid;
        }
        /* A solve whose residual stays above nnlstol without certifying the shrunken
         * polyhedron empty runs on until it does, or answers from its last solve at the
         * limit. A NaN residual or a NaN nnlstol fails the pass. */
        fits = !slack_solve(NULL, A, d, maxiterNNLS, nnlstol, nnlstol, x, &nr, &decided) &&
               !muDoubleScalarIsNaN(nr) && !muDoubleScalarIsNaN(nnlstol);
        prev_lo = lo;
        prev_hi = hi;
        if (fits) {
            lo = mid;
        } else {
            hi = mid;
        }
        /* At the resolution of doubles mid can equal a bound; a pass that moved neither
         * bound would be repeated identically (same problem, same x), so stop here with
         * the same answer instead of spinning until maxiterBS, which may be Inf. */
        if (lo == prev_lo && hi == prev_hi) {
            break;
        }
    }
    /* True also when radius or hi is NaN. */
    return !(radius > hi);
}

/* The work records of regionsolid, made once for all its phases. */
typedef struct solid_work {
    tqxArray_real_T *Ax0;
    tqxArray_real_T *slack;     /* b - A x0 */
    tqxArray_real_T *row;
    tqxArray_real_T *row_norms; /* |a_k| */
    tqxArray_real_T *dist;
    tqxArray_real_T *K;         /* the nearly active rows: 1-based row numbers, as doubles */
    tqxArray_real_T *negAK;
    tqxArray_real_T *AK;        /* A(K,:) */
    tqxArray_real_T *rnK;       /* row_norms(K) */
    tqxArray_real_T *dir;       /* the inward direction d */
    tqxArray_real_T *AKd;
    tqxArray_real_T *Ad;
} solid_work;

/* slack(k) = b(k) - a_k x0; row_norms(k) = |a_k|. */
static void slack_and_norms(const tqxArray_real_T *A, const tqxArray_real_T *b,
                            const tqxArray_real_T *x0, solid_work *w)
{
    int32_t mb = b->size[0];
    int32_t k;
    mtimes(A, x0, w->Ax0);
    tqx_resize(w->slack, mb, 1);
    for (k = 0; k < mb; k++) {
        w->slack->data[k] = b->data[k] - w->Ax0->data[k];
    }
    tqx_resize(w->row_norms, mb, 1);
    for (k = 0; k < mb; k++) {
        int32_t r = k + 1;
        tqx_take_rows(A, &r, 1, w->row);
        w->row_norms->data[k] = norm_row(w->row);
    }
}

/* The nearly active rows, slack <= nnlstol (a NaN slack is not), into K; returns their
 * count. */
static int32_t nearly_active_rows(int32_t mb, real_T nnlstol, solid_work *w)
{
    int32_t nK = 0;
    int32_t k;
    tqx_resize(w->K, mb, 1);
    for (k = 0; k < mb; k++) {
        if (w->slack->data[k] <= nnlstol) {
            w->K->data[nK] = (real_T)(k + 1);
            nK++;
        }
    }
    return nK;
}

/* Inward direction into dir: A(K,:) d = -row_norms(K), so that moving along d leaves
 * every nearly active face at unit rate. False when no single direction does (an
 * implicit equality, say): the polyhedron is then not full-dimensional; a NaN residual
 * counts as a failure. */
static boolean_T inward_direction(const tqxArray_real_T *A, int32_t nK, real_T nnlstol,
                                  solid_work *w)
{
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t i, j;
    tqx_resize(w->negAK, nK, n);
    tqx_resize(w->AK, nK, n);
    tqx_resize(w->rnK, nK, 1);
    for (i = 0; i < nK; i++) {
        int32_t r = (int32_t)w->K->data[i] - 1;
        for (j = 0; j < n; j++) {
            w->AK->data[i + j * nK] = A->data[r + j * m];
            w->negAK->data[i + j * nK] = -A->data[r + j * m];
        }
        w->rnK->data[i] = w->row_norms->data[r];
    }
    mldivide(w->negAK, w->rnK, w->dir);

    mtimes(w->AK, w->dir, w->AKd);
    for (i = 0; i < nK; i++) {
        real_T res = w->rnK->data[i] + w->AKd->data[i];
        if (!(muDoubleScalarAbs(res) <= nnlstol)) {
            return false;
        }
    }
    return true;
}

/* The distance to the nearest face from a point along d: t is the longest step along d
 * before a face that d approaches is reached (1/nnlstol when it approaches none), and
 * r the distance to the nearest face from x0 + (t/4) d. When r reaches radius, x
 * becomes x0 + (t/2) d; returns whether it does. */
static boolean_T step_inward(const tqxArray_real_T *A, real_T radius, const tqxArray_real_T *x0,
                             real_T nnlstol, tqxArray_real_T *x, solid_work *w)
{
    int32_t mb = w->slack->size[0];
    int32_t n = A->size[1];
    int32_t i, k;
    real_T t = 1.0 / nnlstol;
    real_T half, quarter, r;
    mtimes(A, w->dir, w->Ad);
    for (k = 0; k < mb; k++) {
        if (w->Ad->data[k] > nnlstol) {
            t = muDoubleScalarMin(t, w->slack->data[k] / w->Ad->data[k]);
        }
    }
    half = t / 2.0;
    quarter = half / 2.0;
    r = t;
    for (k = 0; k < mb; k++) {
        if (w->row_norms->data[k] > nnlstol) {
            r = muDoubleScalarMin(r, (w->slack->data[k] - quarter * w->Ad->data[k]) /
                                         w->row_norms->data[k]);
        }
    }
    if (!(r >= radius)) {
        return false;
    }
    for (i = 0; i < n; i++) {
        x->data[i] = w->dir->data[i] * half + x0->data[i];
    }
    return true;
}

extern "C" void regionsolid(tqxArray_real_T *A, tqxArray_real_T *b, real_T radius,
                            tqxArray_real_T *x0, real_T nnlstol, real_T maxiterNNLS,
                            real_T maxiterBS, boolean_T *full_dimensional, tqxArray_real_T *x)
{
    solid_work w;
    int32_t mb = b->size[0];
    int32_t nK;

    check_polyhedron(A, b);
    check_point(A, x0, "x0");
    TQX_WORK(&w.Ax0, 1, &w.slack, 1, &w.row, 2, &w.row_norms, 1, &w.dist, 1, &w.K, 1, &w.negAK, 2, &w.AK, 2,
             &w.rnK, 1, &w.dir, 1, &w.AKd, 1, &w.Ad, 1);

    /* No start point given: the interior point, written into x0's own storage. */
    if (x0->size[0] == 0) {
        regionseed(A, b, nnlstol, maxiterNNLS, x0);
    }
    tqx_copy(x0, x);

    if (mb == 0) {
        /* No constraints: every ball fits, and x0 is as good a point as any. */
        *full_dimensional = true;
        return;
    }

    slack_and_norms(A, b, x0, &w);
    nK = nearly_active_rows(mb, nnlstol, &w);
    if (nK == 0) {
        /* x0 lies more than nnlstol inside every face: its distance to the nearest face
         * may already be enough. */
        rdivide(w.slack, w.row_norms, w.dist);
        if (extreme_skip_nan(w.dist->data, mb, false, NULL) >= radius) {
            *full_dimensional = true;
            return;
        }
    } else if (!inward_direction(A, nK, nnlstol, &w)) {
        *full_dimensional = false;
        return;
    } else if (step_inward(A, radius, x0, nnlstol, x, &w)) {
        *full_dimensional = true;
        return;
    }
    /* Neither test settled it: bisection on the inscribed radius. */
    *full_dimensional = polyradius_nnls(A, b, radius, x, maxiterBS, nnlstol, maxiterNNLS, w.row_norms,
                                        w.slack);
}
