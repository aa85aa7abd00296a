/* slack_solve: the least-squares point of C s + D x = d over s >= 0 and free x, solved
 * until its residual decides whether the system has a solution. */
#include "slack_solve.h"

#include <math.h>

#include "eye.h"
#include "mixfit.h"
#include "mtimes.h"
#include "norm.h"
#include "tqx_constants.h"

/* A negative slack gradient or D'r counts as zero below this fraction of |r| (and of
 * |D|_F |r|), sqrt(eps): r is then stationary to half the working precision. */
#define CERT_RELTOL 1.4901161193847656E-8
/* A residual below 1/CERT_GAP times its own rounding certifies nothing. */
#define CERT_GAP 0.01
/* Each resume needs a strictly smaller tolerance; this bounds the count all the same. */
#define MAX_RESUMES 8

/* The tolerance the solve must be resumed with before r = Cs + Dx - d (Cs: C s; for
 * C NULL, s itself) certifies that the system has no solution: 0.0 when it does
 * already, NaN when no resume can make it one (D'r or d'r fails, NaN entries, or |r|
 * too close to its rounding). The rounding of r is taken as the rows times eps times
 * the largest term of r; errors of that size are not held against r, and a residual
 * within it shows no gap at all: *rounding is then set. */
static real_T resume_tol(const tqxArray_real_T *C, const tqxArray_real_T *D,
                         const tqxArray_real_T *d, const tqxArray_real_T *r,
                         const tqxArray_real_T *Cs, const tqxArray_real_T *Dx, real_T res,
                         boolean_T *rounding)
{
    int32_t m = D->size[0];
    int32_t n = D->size[1];
    int32_t i, j;
    real_T scale = 0.0;
    real_T noise, thr, gmin, dtr, dnorm, dtr_norm;
    for (i = 0; i < m; i++) {
        real_T term = muDoubleScalarAbs(Dx->data[i]) + muDoubleScalarAbs(Cs->data[i]) +
                      muDoubleScalarAbs(d->data[i]);
        if (!(term <= scale)) {
            scale = term;
        }
    }
    noise = (real_T)m * TQX_EPS * scale;
    *rounding = res <= noise;
    if (*rounding || noise > CERT_GAP * res) {
        return txGetNaN();
    }
    thr = CERT_RELTOL * res;
    if (noise > thr) {
        thr = noise;
    }
    /* d'r < 0 and |D'r| within thr |D|_F. */
    dtr = 0.0;
    for (i = 0; i < m; i++) {
        dtr += d->data[i] * r->data[i];
    }
    dnorm = 0.0;
    dtr_norm = 0.0;
    for (j = 0; j < n; j++) {
        real_T g = 0.0;
        for (i = 0; i < m; i++) {
            g += D->data[i + j * m] * r->data[i];
            dnorm += D->data[i + j * m] * D->data[i + j * m];
        }
        dtr_norm += g * g;
    }
    if (!(dtr < 0.0) || !(sqrt(dtr_norm) <= thr * sqrt(dnorm))) {
        return txGetNaN();
    }
    /* The slack gradient C'r, which the solver stops on. */
    gmin = 0.0;
    if (C == NULL) {
        for (i = 0; i < m; i++) {
            if (!(r->data[i] >= gmin)) {
                gmin = r->data[i];
            }
        }
    } else {
        for (j = 0; j < C->size[1]; j++) {
            real_T g = 0.0;
            for (i = 0; i < m; i++) {
                g += C->data[i + j * m] * r->data[i];
            }
            if (!(g >= gmin)) {
                gmin = g;
            }
        }
    }
    if (muDoubleScalarIsNaN(gmin) || muDoubleScalarIsNaN(thr)) {
        return txGetNaN();
    }
    return gmin >= -thr ? 0.0 : thr;
}

extern "C" boolean_T slack_solve(tqxArray_real_T *C, tqxArray_real_T *D, tqxArray_real_T *d,
                                 real_T maxiter, real_T tol, real_T zerotol, tqxArray_real_T *s,
                                 tqxArray_real_T *x, real_T *res, boolean_T *decided)
{
    tqxArray_real_T *I = NULL;
    tqxArray_real_T *Dx = NULL;
    tqxArray_real_T *Cs = NULL;
    tqxArray_real_T *r = NULL;
    tqxArray_real_T *S;
    int32_t m = D->size[0];
    int32_t k, round;
    real_T iter, next;
    boolean_T no_point = false;
    boolean_T rounding;

    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&I, 2);
    TQX_INIT(&Dx, 1);
    TQX_INIT(&Cs, 1);
    TQX_INIT(&r, 1);
    S = C;
    if (C == NULL) {
        eye((real_T)m, I);
        S = I;
    }
    *decided = true;
    for (round = 0;; round++) {
        mixfit(S, D, d, maxiter, tol, s, x, &iter);
        mtimes(D, x, Dx);
        if (C == NULL) {
            tqx_copy(s, Cs);
        } else {
            mtimes(C, s, Cs);
        }
        tqx_resize(r, m, 1);
        for (k = 0; k < m; k++) {
            r->data[k] = (Dx->data[k] + Cs->data[k]) - d->data[k];
        }
        *res = norm(r);
        /* Strict, and false for a NaN norm or a NaN zerotol. */
        no_point = *res > zerotol;
        if (!no_point) {
            break;
        }
        if (S->size[1] > 0 && iter >= maxiter) {
            *decided = false;
            break;
        }
        next = resume_tol(C, D, d, r, Cs, Dx, *res, &rounding);
        if (rounding) {
            no_point = false;
            break;
        }
        if (next == 0.0) {
            break;
        }
        if (!(next < tol) || round >= MAX_RESUMES) {
            *decided = false;
            break;
        }
        tol = next;
    }
    TQX_FREE(&r);
    TQX_FREE(&Cs);
    TQX_FREE(&Dx);
    TQX_FREE(&I);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    return no_point;
}
