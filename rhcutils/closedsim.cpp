/* closedsim: a receding-horizon controller in closed loop with a linear plant model. */
#include "closedsim.h"

#include "frame.h"

#include "fill_column.h"
#include "mtimes.h"
#include "rhc_getrv.h"
#include "rhc_solveQP.h"
#include "rhc_status.h"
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
static void sum_products(tqxArray_real_T *y, const tqxArray_real_T *const *P, int32_t count,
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

/* One run's work records, all columns, handed from phase to phase:
 *   the step's signals: v, d, mn and un (the md, ud, mn and un signals at this step),
 *   vp = v + dv (the plant's measured disturbance), vp1 = [vp; 1] and v1 = [v; 1];
 *   the plant: xp its state less xpoff, yp its outputs less ypoff, up the move it gets;
 *   the estimator: ym the measured outputs, e the innovation, xQP the first nxQP
 *   entries of the filtered state;
 *   the controller: x its state, u its last move less uoff, uapp = uoff + u the move it
 *   applies and ud = uapp - uoff; the windows r and vv of the step; the right side b;
 *   step, the move increment (the quadratic program's solution, or the law's move
 *   less u); f the linear term; uabs the law's move; zero_u and zero_x, the law's
 *   offsets (zeros); active_flags the solver's active set, kept from step to step;
 *   dv = vpoff - voff and dy = ypoff - yoff; P the products of one sum. */
typedef struct sim_run {
    tqxArray_real_T *v, *d, *mn, *un, *vp, *vp1, *v1;
    tqxArray_real_T *xp, *yp, *up;
    tqxArray_real_T *ym, *e, *xQP;
    tqxArray_real_T *x, *u, *uapp, *ud, *r, *vv, *b, *step, *f, *uabs, *zero_u, *zero_x;
    tqxArray_boolean_T *active_flags;
    tqxArray_real_T *dv, *dy;
    tqxArray_real_T *P[4];
} sim_run;

/* The records at the start of a run: the states from lastu, lastx and xp0 less
 * xpoff, the offset differences, no active row, every other record zeros. */
static void start_run(const closedsim_in *in, sim_run *w)
{
    int32_t nuk = (int32_t)in->nu;
    int32_t m = in->Ac->size[0];
    fill_column(w->v, (int32_t)(in->nv - 1.0), 0.0);
    fill_column(w->d, (int32_t)in->ndp, 0.0);
    fill_column(w->mn, (int32_t)in->nym, 0.0);
    fill_column(w->un, nuk, 0.0);
    fill_column(w->uapp, nuk, 0.0);
    fill_column(w->ym, (int32_t)in->nym, 0.0);
    fill_column(w->e, (int32_t)in->nym, 0.0);
    fill_column(w->xQP, (int32_t)in->nxQP, 0.0);
    if (in->isexplicit) {
        fill_column(w->r, (int32_t)in->ny, 0.0);
        fill_column(w->vv, (int32_t)(in->nv - 1.0), 0.0);
    } else {
        fill_column(w->r, (int32_t)(in->ny * in->p), 0.0);
        fill_column(w->vv, (int32_t)((in->p + 1.0) * in->nv), 0.0);
    }
    tqx_copy(in->lastu, w->u);
    tqx_copy(in->lastx, w->x);
    add_vec(in->vpoff, in->voff, -1.0, w->dv);
    add_vec(in->ypoff, in->yoff, -1.0, w->dy);
    add_vec(in->xp0, in->xpoff, -1.0, w->xp);
    tqx_resize(w->active_flags, m, 1);
    tqx_fill(w->active_flags->data, m, false);
    fill_column(w->zero_u, nuk, 0.0);
    fill_column(w->zero_x, (int32_t)in->nxQP, 0.0);
}

/* The step's signals, and the plant's measured disturbance v + (vpoff - voff). */
static void read_signals(const closedsim_in *in, sim_run *w, real_T tt)
{
    rhc_getrv(w->v, in->md_signal, tt, tt, 0.0);
    rhc_getrv(w->d, in->ud_signal, tt, tt, 0.0);
    rhc_getrv(w->mn, in->mn_signal, tt, tt, 0.0);
    rhc_getrv(w->un, in->un_signal, tt, tt, 0.0);
    if (in->nv > 1.0) {
        add_vec(w->v, w->dv, 1.0, w->vp);
    } else {
        fill_column(w->vp, 0, 0.0);
    }
    append_one(w->vp, w->vp1);
    append_one(w->v, w->v1);
}

/* Plant outputs: yp = Cp*xp + Dvp*vp1 + Ddp*d. */
static void plant_outputs(const closedsim_in *in, sim_run *w)
{
    mtimes(in->Cp, w->xp, w->P[0]);
    mtimes(in->Dvp, w->vp1, w->P[1]);
    mtimes(in->Ddp, w->d, w->P[2]);
    sum_products(w->yp, w->P, 3, NULL);
}

/* Estimator: the measurement ym (the measured outputs with their offsets and noise), the
 * innovation e = ym - Cm*x - Dvm*v1, and xQP from the filtered state x + M*e. */
static void estimate(const closedsim_in *in, sim_run *w)
{
    const real_T *P0, *P1, *P2;
    int32_t i, k;
    for (i = 0; i < w->ym->size[0]; i++) {
        k = (int32_t)in->myindex->data[i] - 1;
        w->ym->data[i] = (w->yp->data[k] + w->dy->data[k]) + w->mn->data[i];
    }
    mtimes(in->Cm, w->x, w->P[0]);
    mtimes(in->Dvm, w->v1, w->P[1]);
    P0 = w->P[0]->data;
    P1 = w->P[1]->data;
    tqx_resize(w->e, w->ym->size[0], 1);
    for (i = 0; i < w->e->size[0]; i++) {
        w->e->data[i] = (w->ym->data[i] - P0[i]) - P1[i];
    }
    mtimes(in->M, w->e, w->P[2]);
    P2 = w->P[2]->data;
    for (i = 0; i < w->xQP->size[0]; i++) {
        w->xQP->data[i] = w->x->data[i] + P2[i];
    }
}

/* The windows over the horizon: r, the references of the next p steps, or p copies of
 * this step's; vv, the measured disturbances of steps t .. t + p, or p + 1 copies of
 * this step's, each block ending in 1. */
static void horizon_windows(const closedsim_in *in, sim_run *w, real_T tt)
{
    int32_t nyk = (int32_t)in->ny;
    int32_t nvk = (int32_t)in->nv;
    int32_t j, q;
    if (in->isPreviewREF) {
        rhc_getrv(w->r, in->ref_signal, tt + 1.0, tt + in->p, 0.0);
    } else {
        rhc_getrv(w->r, in->ref_signal, tt, tt, 0.0);
        for (q = 1; q <= (int32_t)(in->p - 1.0); q++) {
            for (j = 0; j < nyk; j++) {
                w->r->data[j + q * nyk] = w->r->data[j];
            }
        }
    }
    if (in->isPreviewMD) {
        rhc_getrv(w->vv, in->md_signal, tt, tt + in->p, 1.0);
    } else {
        rhc_getrv(w->vv, in->md_signal, tt, tt, 1.0);
        for (q = 1; q <= (int32_t)in->p; q++) {
            for (j = 0; j < nvk; j++) {
                w->vv->data[j + q * nvk] = w->vv->data[j];
            }
        }
    }
}

/* The move by the quadratic program: step = its solution from the windows and the
 * constraints' right side b = -Mlim - Mx*xQP - Mu1*u - Mv*vv (zeros without
 * constraints). Returns the step's status. */
static real_T move_by_qp(const closedsim_in *in, sim_run *w, real_T tt)
{
    real_T status;
    int32_t i;
    horizon_windows(in, w, tt);
    tqx_resize(w->b, in->Mlim->size[0], 1);
    if (in->isQP) {
        mtimes(in->Mx, w->xQP, w->P[0]);
        mtimes(in->Mu1, w->u, w->P[1]);
        mtimes(in->Mv, w->vv, w->P[2]);
        for (i = 0; i < w->b->size[0]; i++) {
            w->b->data[i] = ((-in->Mlim->data[i] - w->P[0]->data[i]) - w->P[1]->data[i]) -
                            w->P[2]->data[i];
        }
    } else {
        tqx_fill(w->b->data, w->b->size[0], 0.0);
    }
    rhc_solveQP(w->xQP, (real_T)in->Ac->size[0], in->degrees, in->isQP, in->Kx, in->Kr, w->r,
                in->Ku1, w->u, in->Kv, w->vv, in->Kut, in->utarget, in->Linv, in->Hinv, in->Ac,
                w->b, w->active_flags, in->maxiter, w->step, w->f, &status);
    return status;
}

/* The move by the explicit law: step = the law's move at this step's reference and
 * measured disturbances, less u. Returns the step's status, and in *region the region
 * whose law was applied (0 when none was). */
static real_T move_by_law(const closedsim_in *in, sim_run *w, real_T tt, real_T *region)
{
    real_T status;
    int32_t i;
    rhc_getrv(w->r, in->ref_signal, tt, tt, 0.0);
    if (in->nv > 1.0) {
        rhc_getrv(w->vv, in->md_signal, tt, tt, 0.0);
    } else {
        fill_column(w->vv, 0, 0.0);
    }
    rhcblock_pwa_evaluate(w->r, w->vv, w->xQP, w->u, in->nu, w->zero_u, in->F, in->G, in->H,
                          in->K, in->i1, in->i2, in->nr, in->np, in->xunfindex, in->refunfindex,
                          in->uunfindex, in->mdunfindex, in->thmin, in->thmax, w->zero_x,
                          w->uabs, &status, region);
    tqx_resize(w->step, w->uabs->size[0], 1);
    for (i = 0; i < w->step->size[0]; i++) {
        w->step->data[i] = w->uabs->data[i] - w->u->data[i];
    }
    return status;
}

/* Model updates: the controller's, from its state and the noise-free move,
 * x = A*x + Bu*ud + Bv*v1 + L*e; the plant's, driven by the noisy move less upoff,
 * xp = Ap*xp + Bup*up + Bvp*vp1 + Bdp*d + dxpoff. */
static void update_models(const closedsim_in *in, sim_run *w)
{
    int32_t i;
    add_vec(w->uapp, in->uoff, -1.0, w->ud);
    mtimes(in->A, w->x, w->P[0]);
    mtimes(in->Bu, w->ud, w->P[1]);
    mtimes(in->Bv, w->v1, w->P[2]);
    mtimes(in->L, w->e, w->P[3]);
    sum_products(w->x, w->P, 4, NULL);

    for (i = 0; i < w->up->size[0]; i++) {
        w->up->data[i] = w->up->data[i] - in->upoff->data[i];
    }
    mtimes(in->Ap, w->xp, w->P[0]);
    mtimes(in->Bup, w->up, w->P[1]);
    mtimes(in->Bvp, w->vp1, w->P[2]);
    mtimes(in->Bdp, w->d, w->P[3]);
    sum_products(w->xp, w->P, 4, in->dxpoff);
}

extern "C" void closedsim(CLOSEDSIM_PARAMS)
{
    const closedsim_in in = {CLOSEDSIM_INPUTS(CLOSEDSIM_VALUE_IN)};
    sim_run w;
    /* trunc(Tf) steps: the entry admits only -1 < Tf < 2^31. */
    int32_t R = (int32_t)Tf;
    int32_t nuk = (int32_t)nu;
    int32_t i, t;
    real_T lastbar, status, tt;
    real_T region;

    TQX_WORK(&w.v, 1, &w.d, 1, &w.mn, 1, &w.un, 1, &w.vp, 1, &w.vp1, 1, &w.v1, 1, &w.xp, 1,
             &w.yp, 1, &w.up, 1, &w.ym, 1, &w.e, 1, &w.xQP, 1, &w.x, 1, &w.u, 1, &w.uapp, 1,
             &w.ud, 1, &w.r, 1, &w.vv, 1, &w.b, 1, &w.step, 1, &w.f, 1, &w.uabs, 1,
             &w.zero_u, 1, &w.zero_x, 1, &w.active_flags, 1, &w.dv, 1, &w.dy, 1, &w.P[0], 1,
             &w.P[1], 1, &w.P[2], 1, &w.P[3], 1);
    tqx_resize(xp_seq, R, (int32_t)nxp);
    tqx_resize(x_seq, R, (int32_t)nx);
    tqx_resize(y_seq, R, (int32_t)ny);
    tqx_resize(mv_seq, R, nuk);
    tqx_resize(status_seq, R, 1);
    tqx_resize(region_seq, R, 1);
    start_run(&in, &w);
    lastbar = 0.0;

    for (t = 0; t < R; t++) {
        tt = (real_T)t;
        /* The states at the start of the step. */
        record_row(xp_seq, t, w.xp, xpoff);
        record_row(x_seq, t, w.x, xoff);
        read_signals(&in, &w, tt);
        plant_outputs(&in, &w);
        record_row(y_seq, t, w.yp, ypoff);

        if (openloop) {
            rhc_getrv(w.uapp, mv_signal, tt, tt, 0.0);
            status = RHC_OPEN_LOOP;
        } else {
            estimate(&in, &w);
            if (!isexplicit) {
                status = move_by_qp(&in, &w, tt);
            } else {
                status = move_by_law(&in, &w, tt, &region);
                region_seq->data[t] = region;
            }
            for (i = 0; i < nuk; i++) {
                w.u->data[i] = w.u->data[i] + w.step->data[i];
                w.uapp->data[i] = uoff->data[i] + w.u->data[i];
            }
        }

        /* The move as applied, with its noise. */
        add_vec(w.uapp, w.un, 1.0, w.up);
        record_row(mv_seq, t, w.up, NULL);
        status_seq->data[t] = status;
        update_models(&in, &w);

        if (simBar) {
            real_T frac = (tt + 1.0) / Tf;
            if (frac - lastbar >= 0.4) {
                lastbar = frac;
                report_progress(frac);
            }
        }
    }
}
