/* closedsim_check: the checks that make closedsim's inputs safe to simulate. */
#include "closedsim_check.h"

#include <float.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "tqx_constants.h"
#include "xdot.h"

/* The largest signed 16-bit count. */
#define SIM_MAX_COUNT16 32767.0
/* Linv'*Linv must match Hinv to this fraction of sqrt(Hinv(i,i)*Hinv(j,j)) in every entry
 * (i, j). Hinv and Linv formed separately from a Hessian of condition k agree to about
 * k*eps in that measure (2e-8 at k = 1e8; 1e-9 .. 7e-9 measured for 2 to 128 variables,
 * with any scaling of the variables), while a factor of the wrong kind (the inverse of
 * the upper factor, Hinv itself, zero) misses by order one. */
#define SIM_LINV_TOL 1e-6

#define CHR(s) TQRT_ARG_CHAR, (int32_t)strlen(s), (s)

/* The shortest decimal text of a count or value, for the error texts. */
static void num_text(char *buf, size_t len, real_T v)
{
    snprintf(buf, len, "%.17g", v);
}

/* A count: a whole number from lo to 2^31 - 1. */
static void check_count(const char *name, real_T c, int32_t lo)
{
    if (!(c >= (real_T)lo && c <= (real_T)TQX_MAX_INT32 && c == (real_T)(int32_t)c)) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimBadCount", 5, CHR(name),
                           TQRT_ARG_INT32, lo);
    }
}

/* n (what: "rows", "columns" or "entries") of the input name must equal expected, the
 * value that why names. */
static void check_extent(const char *name, const char *what, int32_t n, real_T expected,
                         const char *why)
{
    char want[32], got[32];
    if ((real_T)n != expected) {
        num_text(want, sizeof(want), expected);
        num_text(got, sizeof(got), (real_T)n);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimSize", 15, CHR(name), CHR(what),
                           CHR(want), CHR(why), CHR(got));
    }
}

static void check_rows(const char *name, const tqxArray_real_T *X, real_T rows, const char *why)
{
    check_extent(name, "rows", X->size[0], rows, why);
}

static void check_cols(const char *name, const tqxArray_real_T *X, real_T cols, const char *why)
{
    check_extent(name, "columns", X->size[1], cols, why);
}

static void check_matrix(const char *name, const tqxArray_real_T *X, real_T rows,
                         const char *rwhy, real_T cols, const char *cwhy)
{
    check_rows(name, X, rows, rwhy);
    check_cols(name, X, cols, cwhy);
}

static void check_entries(const char *name, const tqxArray_real_T *X, real_T n, const char *why)
{
    check_extent(name, "entries", X->size[0], n, why);
}

/* One input's expected extents: rows (entries of a column), and columns unless cols is
 * SIM_COLUMN (a column) or SIM_SIGNAL (a signal: one column per step). */
#define SIM_COLUMN -1.0
#define SIM_SIGNAL -2.0
typedef struct sim_shape {
    const char *name;
    const tqxArray_real_T *X;
    real_T rows;
    const char *rwhy;
    real_T cols;
    const char *cwhy;
} sim_shape;

/* A signal: rows fixed by why, and at least one column when it has rows. */
static void check_signal(const char *name, const tqxArray_real_T *S, real_T rows, const char *why)
{
    check_rows(name, S, rows, why);
    if (S->size[0] > 0 && S->size[1] < 1) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimEmptySignal", 5, CHR(name),
                           TQRT_ARG_INT32, S->size[0]);
    }
}

static void check_shapes(const sim_shape *s, int32_t count)
{
    int32_t k;
    for (k = 0; k < count; k++) {
        if (s[k].cols == SIM_COLUMN) {
            check_entries(s[k].name, s[k].X, s[k].rows, s[k].rwhy);
        } else if (s[k].cols == SIM_SIGNAL) {
            check_signal(s[k].name, s[k].X, s[k].rows, s[k].rwhy);
        } else {
            check_matrix(s[k].name, s[k].X, s[k].rows, s[k].rwhy, s[k].cols, s[k].cwhy);
        }
    }
}

/* A gain of the linear term: rows fixed by why, at least need columns. */
static void check_gain(const char *name, const tqxArray_real_T *X, real_T rows, const char *why,
                       real_T need)
{
    char want[32], got[32];
    check_rows(name, X, rows, why);
    if ((real_T)X->size[1] < need) {
        num_text(want, sizeof(want), need);
        num_text(got, sizeof(got), (real_T)X->size[1]);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimTooFewColumns", 9, CHR(name),
                           CHR(want), CHR(got));
    }
}

/* Every entry of idx picks a position 1..n of the vector that why names. */
static void check_index(const char *name, const tqxArray_real_T *idx, real_T n, const char *why)
{
    char hi[32];
    int32_t i;
    for (i = 0; i < idx->size[0]; i++) {
        real_T k = idx->data[i];
        if (!(k >= 1.0 && k < n + 1.0)) {
            num_text(hi, sizeof(hi), n);
            tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimBadIndex", 11, CHR(name),
                               TQRT_ARG_INT32, i + 1, CHR(hi), CHR(why));
        }
    }
}

/* An index vector of the explicit law: checked when used (first entry not 0.0);
 * returns the entries it packs into the parameter vector. */
static real_T check_part(const char *name, const tqxArray_real_T *idx, real_T n, const char *why)
{
    if (idx->size[0] < 1 || idx->data[0] == 0.0) {
        return 0.0;
    }
    check_index(name, idx, n, why);
    return (real_T)idx->size[0];
}

/* A count the quadratic-program solver keeps in 16 bits. */
static void check_count16(const char *name, real_T c, const char *what)
{
    char got[32];
    if (c > SIM_MAX_COUNT16) {
        num_text(got, sizeof(got), c);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimCount16", 9, CHR(name), CHR(got),
                           CHR(what));
    }
}

/* What a fixed input may hold besides finite numbers: nothing; any infinity ("no
 * bound", or a bound no point meets); -Inf (a lower bound that is none); +Inf. */
#define SIM_FINITE 0
#define SIM_NUMBERS 1
#define SIM_LOWER 2
#define SIM_UPPER 3
typedef struct sim_values {
    const char *name;
    const tqxArray_real_T *X;
    int32_t allow;
} sim_values;

/* The text of a value that is not finite. */
static const char *nonfinite_text(real_T v)
{
    return muDoubleScalarIsNaN(v) ? "NaN" : (v > 0.0 ? "Inf" : "-Inf");
}

/* Every entry of each input is finite, or what its allow admits. */
static void check_values(const sim_values *s, int32_t count)
{
    char pos[48];
    int32_t k, i, n, rows;
    real_T v;
    boolean_T ok;
    for (k = 0; k < count; k++) {
        const tqxArray_real_T *X = s[k].X;
        n = tqx_numel(X->size, X->ndims);
        rows = X->size[0];
        for (i = 0; i < n; i++) {
            v = X->data[i];
            if (muDoubleScalarAbs(v) <= DBL_MAX) {
                continue;
            }
            ok = !muDoubleScalarIsNaN(v) &&
                 (s[k].allow == SIM_NUMBERS || (s[k].allow == SIM_LOWER && v < 0.0) ||
                  (s[k].allow == SIM_UPPER && v > 0.0));
            if (ok) {
                continue;
            }
            if (X->ndims == 1) {
                snprintf(pos, sizeof(pos), "%d", (int)(i + 1));
            } else {
                snprintf(pos, sizeof(pos), "(%d, %d)", (int)(i % rows + 1), (int)(i / rows + 1));
            }
            tqrtErrMsgIdAndTxt(root_tls,
                               s[k].allow == SIM_FINITE    ? "RHC:computation:ClosedSimNotFinite"
                               : s[k].allow == SIM_NUMBERS ? "RHC:computation:ClosedSimNaNLimit"
                                                           : "RHC:computation:ClosedSimBadBound",
                               9, CHR(s[k].name), CHR(nonfinite_text(v)), CHR(pos));
        }
    }
}

/* The solver's iteration limit: rounds to 1 .. 32767. */
static void check_maxiter(real_T maxiter)
{
    char got[32];
    real_T r = muDoubleScalarRound(maxiter);
    if (!(r >= 1.0 && r <= SIM_MAX_COUNT16)) {
        num_text(got, sizeof(got), maxiter);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimBadMaxiter", 6, CHR("maxiter"),
                           CHR(got));
    }
}

/* Linv (n-by-n, finite) is an inverse factor of Hinv (n-by-n, finite): every entry of
 * Linv'*Linv - Hinv is within SIM_LINV_TOL of sqrt(Hinv(i,i)*Hinv(j,j)). */
static void check_factor(const tqxArray_real_T *Linv, const tqxArray_real_T *Hinv, int32_t n)
{
    char got[32];
    real_T worst = 0.0;
    real_T p, d, scale;
    int32_t i, j;
    for (j = 0; j < n; j++) {
        for (i = 0; i <= j; i++) {
            p = xdot(n, &Linv->data[i * n], &Linv->data[j * n]);
            d = muDoubleScalarMax(muDoubleScalarAbs(p - Hinv->data[i + j * n]),
                                  muDoubleScalarAbs(p - Hinv->data[j + i * n]));
            scale = sqrt(muDoubleScalarMax(Hinv->data[i + i * n], 0.0) *
                                       muDoubleScalarMax(Hinv->data[j + j * n], 0.0));
            if (!(d <= SIM_LINV_TOL * scale)) {
                /* The miss in units of the scale; a zero scale makes any miss infinite. */
                d = d / scale;
                worst = !(d <= worst) ? d : worst;
            }
        }
    }
    if (worst > 0.0 || muDoubleScalarIsNaN(worst)) {
        snprintf(got, sizeof(got), "%.3g", worst);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimLinvNotFactor", 6, CHR("Linv"),
                           CHR(got));
    }
}

/* Input name (value a) must be at most (below false) or at least (below true) the input
 * other (value b). */
static void check_order(const char *name, real_T a, const char *rel, const char *other, real_T b,
                        boolean_T ok)
{
    char va[32], vb[32];
    if (!ok) {
        num_text(va, sizeof(va), a);
        num_text(vb, sizeof(vb), b);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimOrder", 15, CHR(name), CHR(va),
                           CHR(rel), CHR(other), CHR(vb));
    }
}

/* The counts, and the number of steps with the outputs it makes. */
static void check_counts(const closedsim_in *in)
{
    real_T R, widest;
    check_count("nxp", in->nxp, 0);
    check_count("nx", in->nx, 0);
    check_count("nxQP", in->nxQP, 0);
    check_count("nv", in->nv, 1);
    check_count("ndp", in->ndp, 0);
    check_count("nym", in->nym, 0);
    check_count("nu", in->nu, 0);
    check_count("ny", in->ny, 0);
    check_count("p", in->p, 0);
    check_count("degrees", in->degrees, 0);
    if (!(in->Tf > -1.0 && in->Tf < (real_T)TQX_MAX_INT32 + 1.0)) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimBadTf", 0);
    }
    R = (real_T)(int32_t)in->Tf;
    widest = 1.0;
    widest = in->nxp > widest ? in->nxp : widest;
    widest = in->nx > widest ? in->nx : widest;
    widest = in->ny > widest ? in->ny : widest;
    widest = in->nu > widest ? in->nu : widest;
    if (R * widest > (real_T)TQX_MAX_ELEMENTS) {
        char steps[32], cols[32];
        num_text(steps, sizeof(steps), R);
        num_text(cols, sizeof(cols), widest);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimTooLong", 6, CHR(steps), CHR(cols));
    }
    if (!in->isexplicit && (in->ny * in->p > (real_T)TQX_MAX_ELEMENTS ||
                            (in->p + 1.0) * in->nv > (real_T)TQX_MAX_ELEMENTS)) {
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimHorizon", 0);
    }
}

/* The models, the offsets and the signals: each input's extents in terms of the counts
 * (cols SIM_COLUMN: a column of that many entries). */
static void check_model_shapes(const closedsim_in *in)
{
    real_T nxp = in->nxp, nx = in->nx, nv = in->nv, ndp = in->ndp, nym = in->nym, nu = in->nu,
           ny = in->ny;
    real_T nv1 = nv - 1.0;
    const sim_shape shapes[] = {
        {"xp0", in->xp0, nxp, "nxp", SIM_COLUMN, NULL},
        {"xpoff", in->xpoff, nxp, "nxp", SIM_COLUMN, NULL},
        {"dxpoff", in->dxpoff, nxp, "nxp", SIM_COLUMN, NULL},
        {"Ap", in->Ap, nxp, "nxp", nxp, "nxp"},
        {"Bup", in->Bup, nxp, "nxp", nu, "nu"},
        {"Bvp", in->Bvp, nxp, "nxp", nv, "nv"},
        {"Bdp", in->Bdp, nxp, "nxp", ndp, "ndp"},
        {"Cp", in->Cp, ny, "ny", nxp, "nxp"},
        {"Dvp", in->Dvp, ny, "ny", nv, "nv"},
        {"Ddp", in->Ddp, ny, "ny", ndp, "ndp"},
        {"ypoff", in->ypoff, ny, "ny", SIM_COLUMN, NULL},
        {"yoff", in->yoff, ny, "ny", SIM_COLUMN, NULL},
        {"lastx", in->lastx, nx, "nx", SIM_COLUMN, NULL},
        {"xoff", in->xoff, nx, "nx", SIM_COLUMN, NULL},
        {"A", in->A, nx, "nx", nx, "nx"},
        {"Bu", in->Bu, nx, "nx", nu, "nu"},
        {"Bv", in->Bv, nx, "nx", nv, "nv"},
        {"Cm", in->Cm, nym, "nym", nx, "nx"},
        {"Dvm", in->Dvm, nym, "nym", nv, "nv"},
        {"L", in->L, nx, "nx", nym, "nym"},
        {"M", in->M, nx, "nx", nym, "nym"},
        {"lastu", in->lastu, nu, "nu", SIM_COLUMN, NULL},
        {"uoff", in->uoff, nu, "nu", SIM_COLUMN, NULL},
        {"upoff", in->upoff, nu, "nu", SIM_COLUMN, NULL},
        {"voff", in->voff, nv1, "nv - 1", SIM_COLUMN, NULL},
        {"vpoff", in->vpoff, nv1, "nv - 1", SIM_COLUMN, NULL},
        {"myindex", in->myindex, nym, "nym", SIM_COLUMN, NULL},
    };
    /* Signals: one column per step, rows fixed. */
    const sim_shape signals[] = {
        {"ref_signal", in->ref_signal, ny, "ny", SIM_SIGNAL, NULL},
        {"md_signal", in->md_signal, nv1, "nv - 1", SIM_SIGNAL, NULL},
        {"ud_signal", in->ud_signal, ndp, "ndp", SIM_SIGNAL, NULL},
        {"mn_signal", in->mn_signal, nym, "nym", SIM_SIGNAL, NULL},
        {"un_signal", in->un_signal, nu, "nu", SIM_SIGNAL, NULL},
        {"mv_signal", in->mv_signal, nu, "nu", SIM_SIGNAL, NULL},
    };
    check_shapes(shapes, (int32_t)(sizeof shapes / sizeof shapes[0]));
    check_index("myindex", in->myindex, ny, "ny");
    check_order("nxQP", in->nxQP, "at most", "nx", nx, in->nxQP <= nx);
    check_shapes(signals, (int32_t)(sizeof signals / sizeof signals[0]));
}

/* The plant's and the controller's models hold finite numbers. */
static void check_model_values(const closedsim_in *in)
{
    const sim_values models[] = {
        {"Ap", in->Ap, SIM_FINITE}, {"Bup", in->Bup, SIM_FINITE}, {"Bvp", in->Bvp, SIM_FINITE},
        {"Bdp", in->Bdp, SIM_FINITE}, {"Cp", in->Cp, SIM_FINITE}, {"Dvp", in->Dvp, SIM_FINITE},
        {"Ddp", in->Ddp, SIM_FINITE}, {"A", in->A, SIM_FINITE}, {"Bu", in->Bu, SIM_FINITE},
        {"Bv", in->Bv, SIM_FINITE}, {"L", in->L, SIM_FINITE},
    };
    check_values(models, (int32_t)(sizeof models / sizeof models[0]));
}

/* The estimator's gains hold finite numbers. */
static void check_estimator_values(const closedsim_in *in)
{
    const sim_values estimator[] = {
        {"Cm", in->Cm, SIM_FINITE}, {"Dvm", in->Dvm, SIM_FINITE}, {"M", in->M, SIM_FINITE},
    };
    check_values(estimator, (int32_t)(sizeof estimator / sizeof estimator[0]));
}

/* The quadratic program: f(i) for i = 1 .. degrees - isQP from every gain, then with
 * constraints their sizes, values, the iteration limit and the factor Linv. */
static void check_qp(const closedsim_in *in)
{
    real_T degrees = in->degrees, nxQP = in->nxQP, nu = in->nu;
    real_T nyp = in->ny * in->p;
    real_T nvp = (in->p + 1.0) * in->nv;
    real_T need;
    check_count("p", in->p, 1);
    if (in->isQP) {
        check_count16("Ac", (real_T)in->Ac->size[0], "constraint rows");
        check_count16("degrees", degrees, "decision variables");
    }
    need = degrees - (in->isQP ? 1.0 : 0.0);
    check_gain("Kx", in->Kx, nxQP, "nxQP", need);
    check_gain("Kr", in->Kr, nyp, "ny*p", need);
    check_gain("Ku1", in->Ku1, nu, "nu", need);
    check_gain("Kv", in->Kv, nvp, "(p+1)*nv", need);
    check_gain("Kut", in->Kut, (real_T)in->utarget->size[0], "entries of utarget", need);
    check_matrix("Hinv", in->Hinv, degrees, "degrees", degrees, "degrees");
    check_order("degrees", degrees, "at least", "nu", nu, degrees >= nu);
    if (in->isQP) {
        real_T m = (real_T)in->Ac->size[0];
        check_matrix("Linv", in->Linv, degrees, "degrees", degrees, "degrees");
        check_cols("Ac", in->Ac, degrees, "degrees");
        check_entries("Mlim", in->Mlim, m, "rows of Ac");
        check_matrix("Mx", in->Mx, m, "rows of Ac", nxQP, "nxQP");
        check_matrix("Mu1", in->Mu1, m, "rows of Ac", nu, "nu");
        check_matrix("Mv", in->Mv, m, "rows of Ac", nvp, "(p+1)*nv");
    }
    const sim_values gains[] = {
        {"Kx", in->Kx, SIM_FINITE},   {"Kr", in->Kr, SIM_FINITE},
        {"Ku1", in->Ku1, SIM_FINITE}, {"Kv", in->Kv, SIM_FINITE},
        {"Kut", in->Kut, SIM_FINITE}, {"utarget", in->utarget, SIM_FINITE},
        {"Hinv", in->Hinv, SIM_FINITE},
    };
    const sim_values constraints[] = {
        {"Linv", in->Linv, SIM_FINITE}, {"Ac", in->Ac, SIM_FINITE},
        {"Mlim", in->Mlim, SIM_NUMBERS}, {"Mx", in->Mx, SIM_FINITE},
        {"Mu1", in->Mu1, SIM_FINITE},   {"Mv", in->Mv, SIM_FINITE},
    };
    check_values(gains, (int32_t)(sizeof gains / sizeof gains[0]));
    if (in->isQP) {
        check_values(constraints, (int32_t)(sizeof constraints / sizeof constraints[0]));
        check_maxiter(in->maxiter);
        check_factor(in->Linv, in->Hinv, (int32_t)degrees);
    }
}

/* Every region's inequality rows i1(j) .. i2(j) lie within the rows of H; a region
 * with i2 < i1 (or a NaN) has none. */
static void check_region_rows(const tqxArray_real_T *i1, const tqxArray_real_T *i2,
                              const tqxArray_real_T *H)
{
    int32_t j;
    for (j = 0; j < i1->size[0]; j++) {
        real_T lo = i1->data[j];
        real_T hi = i2->data[j];
        if (hi < lo || muDoubleScalarIsNaN(lo) || muDoubleScalarIsNaN(hi)) {
            continue; /* a region without inequalities */
        }
        if (!(lo >= 1.0 && hi < (real_T)H->size[0] + 1.0)) {
            tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimBadRegion", 6, TQRT_ARG_INT32,
                               j + 1, TQRT_ARG_INT32, H->size[0]);
        }
    }
}

/* The explicit law: nr regions of nu law rows each, a parameter vector of np. */
static void check_law(const closedsim_in *in)
{
    real_T np = in->np, nr = in->nr;
    real_T nunr, packed;
    check_count("nr", nr, 0);
    check_count("np", np, 0);
    nunr = in->nu * nr;
    check_matrix("F", in->F, nunr, "nu*nr", np, "np");
    check_entries("G", in->G, nunr, "nu*nr");
    check_cols("H", in->H, np, "np");
    check_entries("K", in->K, (real_T)in->H->size[0], "rows of H");
    check_entries("i1", in->i1, nr, "nr");
    check_entries("i2", in->i2, nr, "nr");
    check_region_rows(in->i1, in->i2, in->H);
    packed = check_part("xunfindex", in->xunfindex, in->nxQP, "nxQP");
    packed += check_part("refunfindex", in->refunfindex, in->ny, "ny");
    packed += check_part("uunfindex", in->uunfindex, in->nu, "nu");
    packed += check_part("mdunfindex", in->mdunfindex, in->nv - 1.0, "nv - 1");
    if (packed > np) {
        char got[32], want[32];
        num_text(got, sizeof(got), packed);
        num_text(want, sizeof(want), np);
        tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ClosedSimParameterLength", 6, CHR(got),
                           CHR(want));
    }
    check_entries("thmin", in->thmin, np, "np");
    check_entries("thmax", in->thmax, np, "np");
    const sim_values law[] = {
        {"F", in->F, SIM_FINITE},         {"G", in->G, SIM_FINITE},
        {"H", in->H, SIM_FINITE},         {"K", in->K, SIM_FINITE},
        {"thmin", in->thmin, SIM_LOWER}, {"thmax", in->thmax, SIM_UPPER},
    };
    check_values(law, (int32_t)(sizeof law / sizeof law[0]));
}

extern "C" void closedsim_check(CLOSEDSIM_PARAMS)
{
    const closedsim_in in = {CLOSEDSIM_INPUTS(CLOSEDSIM_VALUE_IN)};
    (void)mv_seq;
    (void)y_seq;
    (void)xp_seq;
    (void)x_seq;
    (void)status_seq;
    (void)region_seq;
    check_counts(&in);
    check_model_shapes(&in);
    /* The fixed data, in the modes that read them. */
    check_model_values(&in);
    if (openloop) {
        return;
    }
    check_estimator_values(&in);
    if (!isexplicit) {
        check_qp(&in);
    } else {
        check_law(&in);
    }
}
