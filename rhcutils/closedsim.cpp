/* closedsim: a receding-horizon controller in closed loop with a linear plant model. */
#include "closedsim.h"

#include "frame.h"

#include "fill_column.h"
#include "mtimes.h"
#include "rhc_getrv.h"
#include "rhc_solveQP.h"
#include "rhcblock_pwa_evaluate.h"

/* Where the progress report is made, for the host's call by name (line and column of
 * the call in the script the routine was written from). */
static const call_site waitbar_site = {190, 13, "closedsim", "rhcutils/closedsim"};

/* y = [x(1..n); 1]. */
static void append_one(const tqxArray_real_T *x, tqxArray_real_T *y)
{
    int32_t n = x->size[0];
    int32_t i;
    tqx_resize(y, n + 1, 1);
    for (i = 0; i < n; i++) {
        y->data[i] = x->data[i];
    }
    y->data[n] = 1.0;
}

/* y = a + s * b over the n entries of a, s being 1.0 or -1.0. */
static void add_vec(const tqxArray_real_T *a, const tqxArray_real_T *b, real_T s,
                    tqxArray_real_T *y)
{
    int32_t n = a->size[0];
    int32_t i;
    tqx_resize(y, n, 1);
    for (i = 0; i < n; i++) {
        y->data[i] = s > 0.0 ? a->data[i] + b->data[i] : a->data[i] - b->data[i];
    }
}

/* y = (((P[0] + P[1]) + ...) + P[count-1]) (+ last, unless null), rows(P[0]) entries:
 * the sums of the model updates, in the order their parentheses show. */
static void sum_products(tqxArray_real_T *y, tqxArray_real_T *const *P, int32_t count,
                         const tqxArray_real_T *last)
{
    int32_t n = P[0]->size[0];
    int32_t i, k;
    tqx_resize(y, n, 1);
    for (i = 0; i < n; i++) {
        real_T s = P[0]->data[i];
        for (k = 1; k < count; k++) {
            s = s + P[k]->data[i];
        }
        y->data[i] = last != NULL ? s + last->data[i] : s;
    }
}

/* Row t (0-based) of the R-row matrix out gets x(1..n), plus off(1..n) unless off is
 * null. */
static void record_row(tqxArray_real_T *out, int32_t t, const tqxArray_real_T *x,
                       const tqxArray_real_T *off)
{
    int32_t R = out->size[0];
    int32_t n = x->size[0];
    int32_t i;
    for (i = 0; i < n; i++) {
        out->data[t + i * R] = off != NULL ? x->data[i] + off->data[i] : x->data[i];
    }
}

/* Shows the completed fraction through the host function "waitbar"; the call consumes
 * the value handed to it. */
static void report_progress(real_T frac)
{
    tsxArray *in[1];
    in[0] = tqx_double_scalar(frac);
    (void)tqx_call("waitbar", 0, 1, in, &waitbar_site);
}

/* The work records of a run, in groups by order of creation: the step's vectors v ..
 * xQP, then the windows vv and r, then the states u .. xp (then active_flags), then the
 * per-step temporaries up to SIM_WORK. */
#define SIM_STEP_VECTORS 8
#define SIM_WINDOWS 10
#define SIM_STATES 15
#define SIM_WORK 33

extern "C" void closedsim(CLOSEDSIM_PARAMS)
{
    /* Work vectors, in order of creation (freed in reverse). */
    tqxArray_real_T *v = NULL, *d = NULL, *mn = NULL, *un = NULL, *uapp = NULL, *ym = NULL,
                    *e = NULL, *xQP = NULL, *vv = NULL, *r = NULL, *u = NULL, *x = NULL,
                    *dv = NULL, *dy = NULL, *xp = NULL, *vp = NULL, *vp1 = NULL, *v1 = NULL,
                    *yp = NULL, *xf = NULL, *b = NULL, *zopt = NULL, *f = NULL, *uabs = NULL,
                    *du = NULL, *up = NULL, *ud = NULL, /* ud: uapp - uoff */ *zero_u = NULL, *zero_x = NULL,
                    *P1 = NULL, *P2 = NULL, *P3 = NULL, *P4 = NULL;
    tqxArray_real_T **work[SIM_WORK] = {&v,   &d,   &mn,  &un,    &uapp,   &ym,     &e,
                                        &xQP, &vv,  &r,   &u,     &x,      &dv,     &dy,
                                        &xp,  &vp,  &vp1, &v1,    &yp,     &xf,     &b,
                                        &zopt, &f,  &uabs, &du,   &up,     &ud,     &zero_u,
                                        &zero_x, &P1, &P2, &P3,  &P4};
    tqxArray_boolean_T *active_flags = NULL;
    tqxArray_real_T *P[4]; /* P1 .. P4, the products of one sum */
    int32_t R = (int32_t)Tf;
    int32_t nuk = (int32_t)nu;
    int32_t nyk = (int32_t)ny;
    int32_t nvk = (int32_t)nv;
    int32_t i, j, q, t, N, k;
    real_T lastbar, status, tt;
    real_T region = 0.0;
    const real_T *step; /* the move increment: zopt (QP) or du (explicit law) */

    /* Set-up. */
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    for (k = 0; k < SIM_STEP_VECTORS; k++) {
        TQX_INIT(work[k], 1);
    }
    tqx_resize(xp_seq, R, (int32_t)nxp);
    tqx_resize(x_seq, R, (int32_t)nx);
    tqx_resize(y_seq, R, nyk);
    tqx_resize(mv_seq, R, nuk);
    tqx_resize(status_seq, R, 1);
    tqx_resize(region_seq, R, 1);
    fill_column(v, (int32_t)(nv - 1.0), 0.0);
    fill_column(d, (int32_t)ndp, 0.0);
    fill_column(mn, (int32_t)nym, 0.0);
    fill_column(un, nuk, 0.0);
    fill_column(uapp, nuk, 0.0);
    fill_column(ym, (int32_t)nym, 0.0);
    fill_column(e, (int32_t)nym, 0.0);
    fill_column(xQP, (int32_t)nxQP, 0.0);
    TQX_INIT(&vv, 1);
    TQX_INIT(&r, 1);
    if (isexplicit) {
        fill_column(r, nyk, 0.0);
        fill_column(vv, (int32_t)(nv - 1.0), 0.0);
    } else {
        fill_column(r, (int32_t)(ny * p), 0.0);
        fill_column(vv, (int32_t)((p + 1.0) * nv), 0.0);
    }
    for (k = SIM_WINDOWS; k < SIM_STATES; k++) {
        TQX_INIT(work[k], 1);
    }
    tqx_copy(lastu, u);
    tqx_copy(lastx, x);
    add_vec(vpoff, voff, -1.0, dv);
    add_vec(ypoff, yoff, -1.0, dy);
    add_vec(xp0, xpoff, -1.0, xp);
    TQX_INIT(&active_flags, 1);
    tqx_resize(active_flags, Ac->size[0], 1);
    tqx_fill(active_flags->data, Ac->size[0], false);
    lastbar = 0.0;
    for (k = SIM_STATES; k < SIM_WORK; k++) {
        TQX_INIT(work[k], 1);
    }
    fill_column(zero_u, nuk, 0.0);
    fill_column(zero_x, (int32_t)nxQP, 0.0);
    P[0] = P1;
    P[1] = P2;
    P[2] = P3;
    P[3] = P4;

    N = (int32_t)((Tf - 1.0) + 1.0);
    if (N > R) {
        N = R;
    }
    for (t = 0; t < N; t++) {
        tt = (real_T)t;
        status = 0.0;

        /* The states at the start of the step. */
        record_row(xp_seq, t, xp, xpoff);
        record_row(x_seq, t, x, xoff);

        /* The step's signals, and the plant's measured disturbance v + (vpoff - voff). */
        rhc_getrv(v, md_signal, tt, tt, 0.0);
        rhc_getrv(d, ud_signal, tt, tt, 0.0);
        rhc_getrv(mn, mn_signal, tt, tt, 0.0);
        rhc_getrv(un, un_signal, tt, tt, 0.0);
        if (nv > 1.0) {
            add_vec(v, dv, 1.0, vp);
        } else {
            fill_column(vp, 0, 0.0);
        }
        append_one(vp, vp1);
        append_one(v, v1);

        /* Plant outputs. */
        mtimes(Cp, xp, P1);
        mtimes(Dvp, vp1, P2);
        mtimes(Ddp, d, P3);
        sum_products(yp, P, 3, NULL);
        record_row(y_seq, t, yp, ypoff);

        if (openloop) {
            rhc_getrv(uapp, mv_signal, tt, tt, 0.0);
            status = 1.0;
        } else {
            /* Estimator: measurement, innovation, filtered state. */
            for (i = 0; i < ym->size[0]; i++) {
                k = (int32_t)myindex->data[i] - 1;
                ym->data[i] = (yp->data[k] + dy->data[k]) + mn->data[i];
            }
            mtimes(Cm, x, P1);
            mtimes(Dvm, v1, P2);
            tqx_resize(e, ym->size[0], 1);
            for (i = 0; i < e->size[0]; i++) {
                e->data[i] = (ym->data[i] - P1->data[i]) - P2->data[i];
            }
            mtimes(M, e, P3);
            tqx_resize(xf, x->size[0], 1);
            for (i = 0; i < xf->size[0]; i++) {
                xf->data[i] = x->data[i] + P3->data[i];
            }
            for (i = 0; i < xQP->size[0]; i++) {
                xQP->data[i] = xf->data[i];
            }

            if (!isexplicit) {
                /* References over the horizon: the next p columns, or p copies of this
                 * step's column. */
                if (isPreviewREF) {
                    rhc_getrv(r, ref_signal, tt + 1.0, tt + p, 0.0);
                } else {
                    rhc_getrv(r, ref_signal, tt, tt, 0.0);
                    for (q = 1; q <= (int32_t)(p - 1.0); q++) {
                        for (j = 0; j < nyk; j++) {
                            r->data[j + q * nyk] = r->data[j];
                        }
                    }
                }
                /* Measured disturbances over steps t .. t + p, each block ending in 1. */
                if (isPreviewMD) {
                    rhc_getrv(vv, md_signal, tt, tt + p, 1.0);
                } else {
                    rhc_getrv(vv, md_signal, tt, tt, 1.0);
                    for (q = 1; q <= (int32_t)p; q++) {
                        for (j = 0; j < nvk; j++) {
                            vv->data[j + q * nvk] = vv->data[j];
                        }
                    }
                }
                /* Constraint right side. */
                tqx_resize(b, Mlim->size[0], 1);
                if (isQP) {
                    mtimes(Mx, xQP, P1);
                    mtimes(Mu1, u, P2);
                    mtimes(Mv, vv, P3);
                    for (i = 0; i < b->size[0]; i++) {
                        b->data[i] = ((-Mlim->data[i] - P1->data[i]) - P2->data[i]) - P3->data[i];
                    }
                } else {
                    tqx_fill(b->data, b->size[0], 0.0);
                }
                rhc_solveQP(xQP, (real_T)Ac->size[0], degrees, isQP, Kx, Kr, r, Ku1, u, Kv, vv,
                            Kut, utarget, Linv, Hinv, Ac, b, active_flags, maxiter, zopt, f,
                            &status);
                step = zopt->data;
            } else {
                rhc_getrv(r, ref_signal, tt, tt, 0.0);
                if (nv > 1.0) {
                    rhc_getrv(vv, md_signal, tt, tt, 0.0);
                } else {
                    fill_column(vv, 0, 0.0);
                }
                rhcblock_pwa_evaluate(r, vv, xQP, u, nu, zero_u, F, G, H, K, i1, i2, nr, np,
                                      xunfindex, refunfindex, uunfindex, mdunfindex, thmin,
                                      thmax, zero_x, uabs, &status, &region);
                region_seq->data[t] = region;
                tqx_resize(du, uabs->size[0], 1);
                for (i = 0; i < du->size[0]; i++) {
                    du->data[i] = uabs->data[i] - u->data[i];
                }
                step = du->data;
            }
            for (i = 0; i < nuk; i++) {
                u->data[i] = u->data[i] + step[i];
                uapp->data[i] = uoff->data[i] + u->data[i];
            }
        }

        /* The move as applied, with its noise. */
        add_vec(uapp, un, 1.0, up);
        record_row(mv_seq, t, up, NULL);
        status_seq->data[t] = status;

        /* Controller model, from the predicted state and the noise-free move. */
        add_vec(uapp, uoff, -1.0, ud);
        mtimes(A, x, P1);
        mtimes(Bu, ud, P2);
        mtimes(Bv, v1, P3);
        mtimes(L, e, P4);
        sum_products(x, P, 4, NULL);

        /* Plant model, driven by the noisy move less upoff. */
        for (i = 0; i < up->size[0]; i++) {
            up->data[i] = up->data[i] - upoff->data[i];
        }
        mtimes(Ap, xp, P1);
        mtimes(Bup, up, P2);
        mtimes(Bvp, vp1, P3);
        mtimes(Bdp, d, P4);
        sum_products(xp, P, 4, dxpoff);

        if (simBar) {
            real_T frac = (tt + 1.0) / Tf;
            if (frac - lastbar >= 0.4) {
                lastbar = frac;
                report_progress(frac);
            }
        }
    }

    for (k = SIM_WORK - 1; k >= SIM_STATES; k--) {
        TQX_FREE(work[k]);
    }
    TQX_FREE(&active_flags);
    for (k = SIM_STATES - 1; k >= 0; k--) {
        TQX_FREE(work[k]);
    }
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
