/* rhcblock_pwa_evaluate: the move of an explicit piecewise-affine law at one step. */
#include "rhcblock_pwa_evaluate.h"

#include "entries_bounded.h"
#include "rhc_status.h"
#include "xdot.h"

#define PWA_REALMAX 1.7976931348623157E+308

/* th(p ..) = src(trunc(idx(i))) - (off ? off(trunc(idx(i))) : 0) for every entry of idx,
 * when its first entry is not 0.0; the running position p advances past the part. */
static void pack_part(real_T *th, int32_t *p, const tqxArray_real_T *idx,
                      const tqxArray_real_T *src, const tqxArray_real_T *off)
{
    int32_t n = idx->size[0];
    int32_t i, k;
    if (n < 1 || idx->data[0] == 0.0) {
        return;
    }
    for (i = 0; i < n; i++) {
        k = (int32_t)idx->data[i] - 1;
        th[*p + i] = off != NULL ? src->data[k] - off->data[k] : src->data[k];
    }
    *p += n;
}

/* row (1-based) of the matrix M times th, through a contiguous copy of the row. */
static real_T row_dot(const tqxArray_real_T *M, int32_t row, const real_T *th, real_T *copy)
{
    int32_t m = M->size[0];
    int32_t n = M->size[1];
    int32_t c;
    for (c = 0; c < n; c++) {
        copy[c] = M->data[(row - 1) + c * m];
    }
    return xdot(n, copy, th);
}

/* The region of th among the nr regions H(i1(j)..i2(j), :)*th <= K(i1(j)..i2(j))
 * (a region with i2 < i1, or a NaN bound, has no rows and holds every th), searched in
 * order: the first that holds th gives RHC_PWA_IN_REGION; when none does, the first of
 * least worst violation gives RHC_PWA_NEAREST_REGION, and RHC_PWA_NO_REGION when none
 * is below the largest double. *region_index (0 on entry) gets the region, 0 for none;
 * hrow holds a row of H. */
static real_T find_region(const tqxArray_real_T *H, const tqxArray_real_T *K,
                          const tqxArray_real_T *i1, const tqxArray_real_T *i2, real_T nr,
                          const real_T *th, real_T *hrow, real_T *region_index)
{
    real_T best = PWA_REALMAX;
    real_T bestregion = 0.0;
    real_T worst, val, row, j, lo, hi;
    while (nr > *region_index) {
        *region_index = *region_index + 1.0;
        j = muDoubleScalarRound(*region_index);
        lo = i1->data[(int32_t)j - 1];
        hi = i2->data[(int32_t)j - 1];
        if (hi < lo || muDoubleScalarIsNaN(lo) || muDoubleScalarIsNaN(hi)) {
            return RHC_PWA_IN_REGION; /* no inequalities */
        }
        worst = -1.0;
        for (row = lo; row <= hi; row += 1.0) {
            val = row_dot(H, (int32_t)row, th, hrow) - K->data[(int32_t)row - 1];
            if (val > worst) {
                worst = val;
            }
        }
        if (worst <= 0.0) {
            return RHC_PWA_IN_REGION;
        }
        if (worst < best) {
            best = worst;
            bestregion = *region_index;
        }
    }
    *region_index = bestregion;
    return bestregion >= 1.0 ? RHC_PWA_NEAREST_REGION : RHC_PWA_NO_REGION;
}

extern "C" void rhcblock_pwa_evaluate(
    const tqxArray_real_T *r, const tqxArray_real_T *v, const tqxArray_real_T *x,
    const tqxArray_real_T *lastu, real_T nu, const tqxArray_real_T *uoff,
    const tqxArray_real_T *F, const tqxArray_real_T *G, const tqxArray_real_T *H,
    const tqxArray_real_T *K, const tqxArray_real_T *i1, const tqxArray_real_T *i2, real_T nr,
    real_T np, const tqxArray_real_T *xunfindex, const tqxArray_real_T *refunfindex,
    const tqxArray_real_T *uunfindex, const tqxArray_real_T *mdunfindex,
    const tqxArray_real_T *thmin, const tqxArray_real_T *thmax, const tqxArray_real_T *xoff,
    tqxArray_real_T *u, real_T *pwa_status, real_T *region_index)
{
    tqxArray_real_T *th, *hrow;
    int32_t nth = (int32_t)np;
    int32_t nuk = (int32_t)nu;
    int32_t widest = H->size[1] > F->size[1] ? H->size[1] : F->size[1];
    int32_t p = 0;
    int32_t k;

    TQX_WORK(&th, 1, &hrow, 1);
    tqx_resize(u, nuk, 1);
    *pwa_status = RHC_PWA_IN_REGION;
    *region_index = 0.0;

    /* The parameter vector: state (less its offset), references, last move, measured
     * disturbances, packed from position 1; entries past the parts stay 0.0. */
    tqx_resize(th, nth, 1);
    tqx_fill(th->data, nth, 0.0);
    pack_part(th->data, &p, xunfindex, x, xoff);
    pack_part(th->data, &p, refunfindex, r, NULL);
    pack_part(th->data, &p, uunfindex, lastu, NULL);
    pack_part(th->data, &p, mdunfindex, v, NULL);
    tqx_resize(hrow, widest, 1);

    /* A parameter vector that is not finite has no region; otherwise the box. */
    if (!entries_bounded(th->data, nth, TQ_FINITE_MAGNITUDE)) {
        *pwa_status = RHC_STATUS_NONFINITE;
    }
    for (k = 0; k < nth && *pwa_status == RHC_PWA_IN_REGION; k++) {
        if (thmin->data[k] > th->data[k] || th->data[k] > thmax->data[k]) {
            *pwa_status = RHC_PWA_OUTSIDE_BOX;
        }
    }

    if (*pwa_status == RHC_PWA_IN_REGION) {
        *pwa_status = find_region(H, K, i1, i2, nr, th->data, hrow->data, region_index);
    }

    /* The law of the region applied, z = 0 when none is: outside the box, and when no
     * region could be chosen (region 0 has no rows in F and G). A law value that is not
     * finite is not applied either. */
    if ((*pwa_status == RHC_PWA_IN_REGION || *pwa_status == RHC_PWA_NEAREST_REGION) &&
        *region_index >= 1.0) {
        int64_t base = ((int64_t)muDoubleScalarRound(*region_index) - 1) *
                       (int64_t)muDoubleScalarRound(nu);
        if (base > INT32_MAX || base < INT32_MIN) {
            tqrtIntegerOverflowErrorKv1(NULL, root_tls);
        }
        for (k = 0; k < nuk; k++) {
            real_T zk = G->data[(int32_t)base + k] +
                        row_dot(F, (int32_t)base + k + 1, th->data, hrow->data);
            u->data[k] = (lastu->data[k] + zk) + uoff->data[k];
        }
        if (!entries_bounded(u->data, nuk, TQ_FINITE_MAGNITUDE)) {
            *pwa_status = RHC_STATUS_NONFINITE;
            *region_index = 0.0;
        }
    }
    if (*pwa_status != RHC_PWA_IN_REGION && *pwa_status != RHC_PWA_NEAREST_REGION) {
        for (k = 0; k < nuk; k++) {
            u->data[k] = (lastu->data[k] + 0.0) + uoff->data[k];
        }
    }
}
