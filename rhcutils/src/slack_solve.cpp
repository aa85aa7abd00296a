/* slack_solve: the least-squares point of C s + D x = d over s >= 0 and free x, solved
 * until its residual decides whether the system has a solution. */
#include "slack_solve.h"

#include <math.h>

#include "eye.h"
#include "mixfit.h"
#include "mtimes.h"
#include "norm.h"
#include "tqx_constants.h"

/* A negative slack gradient or D'y counts as zero below this fraction of |y| (y in
 * units of the normalised rows), sqrt(eps): y is then stationary to half the working
 * precision. */
#define CERT_RELTOL 1.4901161193847656E-8
/* A residual below 1/CERT_GAP times its own rounding certifies nothing. */
#define CERT_GAP 0.01
/* Each resume needs a strictly smaller tolerance; this bounds the count all the same. */
#define MAX_RESUMES 8

typedef struct slack_work {
    tqxArray_real_T *I;     /* the identity, for C NULL */
    tqxArray_real_T *nrm;   /* row scales: |D(k,:)|, else |d(k)|, else 1 */
    tqxArray_real_T *Dn;    /* D and d with rows scaled to unit norm */
    tqxArray_real_T *dn;
    tqxArray_real_T *s;
    tqxArray_real_T *Dx;
    tqxArray_real_T *Cs;
    tqxArray_real_T *r;     /* residual of the system solved */
    tqxArray_real_T *u;     /* the same in the caller's units */
    tqxArray_real_T *ones;  /* f for the normalised rows */
} slack_work;

/* What the residual of a solve shows. */
#define SHOWS_CERTIFICATE 0 /* no solution: r certifies it */
#define SHOWS_ROUNDING 1    /* r is rounding: no gap at all */
#define SHOWS_EARLY_STOP 2  /* a slack gradient below -thr: the solve stopped short */
#define SHOWS_NOTHING 3     /* D'r or d'r fails, NaN entries, or r near its rounding */

/* Judges the residual r of the system (C, D, d) just solved (x its free block) as a
 * certificate that the system has no solution. f(k) turns entry k of r into units of
 * the normalised rows (the row norm for the caller's rows, 1 for normalised ones): y =
 * f r is judged there. Entry k's rounding is taken as the rows times eps times the
 * terms of r(k) (|D(k,:)| |x| + |(C s)(k)| + |d(k)|); errors of that size are not held
 * against r. *thr becomes the tolerance a solve must meet to leave no doubt. */
static int32_t judge(const tqxArray_real_T *C, const tqxArray_real_T *D, const tqxArray_real_T *d,
                     const tqxArray_real_T *x, const slack_work *w, const real_T *f,
                     real_T *thr)
{
    int32_t m = D->size[0];
    int32_t n = D->size[1];
    int32_t i, j, k;
    real_T ynorm = 0.0, noise_sum = 0.0, noise_sq = 0.0, noise_max = 0.0;
    real_T dtr = 0.0, dtr_sq = 0.0;
    const real_T *r = w->r->data;
    for (i = 0; i < m; i++) {
        real_T terms = muDoubleScalarAbs(w->Cs->data[i]) + muDoubleScalarAbs(d->data[i]);
        real_T y = f[i] * r[i];
        real_T noise;
        for (j = 0; j < n; j++) {
            terms += muDoubleScalarAbs(D->data[i + j * m]) * muDoubleScalarAbs(x->data[j]);
        }
        noise = f[i] * ((real_T)m * TQX_EPS * terms);
        ynorm += y * y;
        noise_sum += noise;
        noise_sq += noise * noise;
        if (noise > noise_max) {
            noise_max = noise;
        }
        dtr += d->data[i] * r[i];
    }
    ynorm = sqrt(ynorm);
    *thr = CERT_RELTOL * ynorm + noise_max;
    if (ynorm <= sqrt(noise_sq)) {
        return SHOWS_ROUNDING;
    }
    if (!(sqrt(noise_sq) <= CERT_GAP * ynorm) || !(dtr < 0.0)) {
        return SHOWS_NOTHING;
    }
    /* |D'r| within the relative tolerance (the normalised rows have unit norm, so their
     * matrix at most sqrt(m)) and the rounding of the rows. */
    for (j = 0; j < n; j++) {
        real_T g = 0.0;
        for (i = 0; i < m; i++) {
            g += D->data[i + j * m] * r[i];
        }
        dtr_sq += g * g;
    }
    if (!(sqrt(dtr_sq) <= CERT_RELTOL * ynorm * sqrt((real_T)m) + noise_sum)) {
        return SHOWS_NOTHING;
    }
    /* The slack gradients, one per slack column: the entry of its row. */
    for (j = 0; j < (C == NULL ? m : C->size[1]); j++) {
        if (C == NULL) {
            k = j;
        } else {
            for (k = 0; k < m && C->data[k + j * m] == 0.0; k++) {
            }
            if (k == m) {
                continue;
            }
        }
        if (!(f[k] * r[k] >= -*thr)) {
            return SHOWS_EARLY_STOP;
        }
    }
    return SHOWS_CERTIFICATE;
}

/* One solve of (C or the identity, D, d) with its residual r and, through f, the same in
 * the caller's units: u(k) = f(k) r(k) (f NULL: u = r). */
static real_T solve_once(tqxArray_real_T *S, const tqxArray_real_T *C, tqxArray_real_T *D,
                         tqxArray_real_T *d, real_T maxiter, real_T tol, const real_T *f,
                         tqxArray_real_T *x, real_T *iter, slack_work *w)
{
    int32_t m = D->size[0];
    int32_t k;
    mixfit(S, D, d, maxiter, tol, w->s, x, iter);
    mtimes(D, x, w->Dx);
    if (C == NULL) {
        tqx_copy(w->s, w->Cs);
    } else {
        mtimes(C, w->s, w->Cs);
    }
    tqx_resize(w->r, m, 1);
    for (k = 0; k < m; k++) {
        w->r->data[k] = (w->Dx->data[k] + w->Cs->data[k]) - d->data[k];
    }
    if (f == NULL) {
        return norm(w->r);
    }
    tqx_resize(w->u, m, 1);
    for (k = 0; k < m; k++) {
        w->u->data[k] = f[k] * w->r->data[k];
    }
    return norm(w->u);
}

extern "C" boolean_T slack_solve(tqxArray_real_T *C, tqxArray_real_T *D, tqxArray_real_T *d,
                                 real_T maxiter, real_T tol, real_T zerotol, tqxArray_real_T *x,
                                 real_T *res, boolean_T *decided)
{
    slack_work w;
    tqxArray_real_T *S;
    int32_t m = D->size[0];
    int32_t n = D->size[1];
    int32_t i, j, round;
    real_T iter, next;
    boolean_T no_point, scaled = false;

    TQX_WORK(&w.I, 2, &w.nrm, 1, &w.Dn, 2, &w.dn, 1, &w.s, 1, &w.Dx, 1, &w.Cs, 1, &w.r, 1, &w.u, 1,
             &w.ones, 1);
    S = C;
    if (C == NULL) {
        eye((real_T)m, w.I);
        S = w.I;
    }
    *decided = true;
    /* The first solve is the caller's system as given. */
    *res = solve_once(S, C, D, d, maxiter, tol, NULL, x, &iter, &w);
    for (round = 0;; round++) {
        int32_t shows;
        /* Strict, and false for a NaN norm or a NaN zerotol. */
        no_point = *res > zerotol;
        if (!no_point) {
            break;
        }
        if (S->size[1] > 0 && iter >= maxiter) {
            *decided = false;
            break;
        }
        if (!scaled) {
            /* Row scales: the caller's rows are judged in normalised units. */
            tqx_resize(w.nrm, m, 1);
            for (i = 0; i < m; i++) {
                real_T v = 0.0;
                for (j = 0; j < n; j++) {
                    v += D->data[i + j * m] * D->data[i + j * m];
                }
                v = sqrt(v);
                if (!(v != 0.0)) {
                    v = muDoubleScalarAbs(d->data[i]);
                }
                w.nrm->data[i] = v != 0.0 ? v : 1.0;
            }
            shows = judge(C, D, d, x, &w, w.nrm->data, &next);
        } else {
            shows = judge(C, w.Dn, w.dn, x, &w, w.ones->data, &next);
        }
        if (shows == SHOWS_ROUNDING) {
            no_point = false;
            break;
        }
        if (shows == SHOWS_CERTIFICATE) {
            break;
        }
        /* Once on normalised rows, only an early stop is worth another solve, with a
         * tolerance that must shrink. */
        if (scaled && (shows != SHOWS_EARLY_STOP || !(next < tol))) {
            *decided = false;
            break;
        }
        if (muDoubleScalarIsNaN(next) || round >= MAX_RESUMES) {
            *decided = false;
            break;
        }
        if (!scaled) {
            scaled = true;
            tqx_resize(w.ones, m, 1);
            tqx_fill(w.ones->data, m, 1.0);
            tqx_resize(w.Dn, m, n);
            tqx_resize(w.dn, m, 1);
            for (i = 0; i < m; i++) {
                for (j = 0; j < n; j++) {
                    w.Dn->data[i + j * m] = D->data[i + j * m] / w.nrm->data[i];
                }
                w.dn->data[i] = d->data[i] / w.nrm->data[i];
            }
        }
        tol = next;
        *res = solve_once(S, C, w.Dn, w.dn, maxiter, tol, w.nrm->data, x, &iter, &w);
    }
    return no_point;
}
