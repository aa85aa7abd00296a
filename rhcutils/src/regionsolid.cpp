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

extern "C" void regionsolid(tqxArray_real_T *A, tqxArray_real_T *b, real_T radius,
                            tqxArray_real_T *x0, real_T nnlstol, real_T maxiterNNLS,
                            real_T maxiterBS, boolean_T *full_dimensional, tqxArray_real_T *x)
{
    tqxArray_real_T *Ax0, *slack, *row, *row_norms, *dist;
    tqxArray_real_T *K; /* 1-based row numbers, as doubles */
    tqxArray_real_T *negAK, *AK, *rnK, *dir, *AKd, *Ad;
    int32_t m = A->size[0];
    int32_t n = A->size[1];
    int32_t mb = b->size[0];
    int32_t nK = 0;
    int32_t i, j, k;

    check_polyhedron(A, b);
    check_point(A, x0, "x0");
    TQX_WORK(&Ax0, 1, &slack, 1, &row, 2, &row_norms, 1, &dist, 1, &K, 1, &negAK, 2, &AK, 2, &rnK, 1, &dir, 1,
             &AKd, 1, &Ad, 1);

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

    /* slack(k) = b(k) - a_k x0; row_norms(k) = |a_k|. */
    mtimes(A, x0, Ax0);
    tqx_resize(slack, mb, 1);
    for (k = 0; k < mb; k++) {
        slack->data[k] = b->data[k] - Ax0->data[k];
    }
    tqx_resize(row_norms, mb, 1);
    for (k = 0; k < mb; k++) {
        int32_t r = k + 1;
        tqx_take_rows(A, &r, 1, row);
        row_norms->data[k] = norm_row(row);
    }

    /* Nearly active rows (a NaN slack is not). */
    tqx_resize(K, mb, 1);
    for (k = 0; k < mb; k++) {
        if (slack->data[k] <= nnlstol) {
            K->data[nK] = (real_T)(k + 1);
            nK++;
        }
    }

    if (nK == 0) {
        /* x0 lies more than nnlstol inside every face: its distance to the nearest face
         * may already be enough. */
        rdivide(slack, row_norms, dist);
        real_T mindist = extreme_skip_nan(dist->data, mb, false, NULL);
        if (mindist >= radius) {
            *full_dimensional = true;
        } else {
            *full_dimensional = polyradius_nnls(A, b, radius, x, maxiterBS, nnlstol, maxiterNNLS,
                                                row_norms, slack);
        }
        return;
    }

    /* Inward direction: A(K,:) d = -row_norms(K), so that moving along d leaves every
     * nearly active face at unit rate. */
    tqx_resize(negAK, nK, n);
    tqx_resize(AK, nK, n);
    tqx_resize(rnK, nK, 1);
    for (i = 0; i < nK; i++) {
        int32_t r = (int32_t)K->data[i] - 1;
        for (j = 0; j < n; j++) {
            AK->data[i + j * nK] = A->data[r + j * m];
            negAK->data[i + j * nK] = -A->data[r + j * m];
        }
        rnK->data[i] = row_norms->data[r];
    }
    mldivide(negAK, rnK, dir);

    /* No single direction leaves all nearly active faces (an implicit equality, say):
     * not full-dimensional; a NaN residual counts as a failure. */
    mtimes(AK, dir, AKd);
    for (i = 0; i < nK; i++) {
        real_T res = rnK->data[i] + AKd->data[i];
        if (!(muDoubleScalarAbs(res) <= nnlstol)) {
            *full_dimensional = false;
            return;
        }
    }

    {
        /* t: the longest step along d before a face that d approaches is reached
         * (1/nnlstol when it approaches none); r: the distance to the nearest face
         * from x0 + (t/4) d. */
        real_T t = 1.0 / nnlstol;
        real_T half, quarter, r;
        mtimes(A, dir, Ad);
        for (k = 0; k < mb; k++) {
            if (Ad->data[k] > nnlstol) {
                t = muDoubleScalarMin(t, slack->data[k] / Ad->data[k]);
            }
        }
        half = t / 2.0;
        quarter = half / 2.0;
        r = t;
        for (k = 0; k < mb; k++) {
            if (row_norms->data[k] > nnlstol) {
                r = muDoubleScalarMin(r, (slack->data[k] - quarter * Ad->data[k]) /
                                             row_norms->data[k]);
            }
        }
        if (r >= radius) {
            *full_dimensional = true;
            for (i = 0; i < n; i++) {
                x->data[i] = dir->data[i] * half + x0->data[i];
            }
        } else {
            *full_dimensional = polyradius_nnls(A, b, radius, x, maxiterBS, nnlstol, maxiterNNLS,
                                                row_norms, slack);
        }
    }
}
