/* KWIKfactor: from scratch, the inverse triangular factor of the transformed active
 * normals, the gain of the active rows and the negated reduced inverse Hessian. */
#include "KWIKfactor.h"

#include "blas.h"
#include "line_slices.h"
#include "mtimes.h"
#include "rhc_status.h"
#include "xdot.h"
#include "xgeqrf.h"
#include "xorgqr.h"

#define DEPENDENT_PIVOT 1e-12

extern "C" int32_t kwik_work_length(int16_t n)
{
    int64_t nn = n > 0 ? n : 0;
    return (int32_t)(3 * line_slice(nn * nn, sizeof(real_T)) + 2 * line_slice(nn, sizeof(real_T)) +
                     line_slice(xorgqr_workspace((int32_t)nn), sizeof(real_T)));
}

extern "C" void kwik_work_carve(int16_t n, real_T *block, kwik_work *wk)
{
    int64_t nn = n > 0 ? n : 0;
    wk->lwork = xorgqr_workspace((int32_t)nn);
    wk->T = block;
    wk->Q = wk->T + line_slice(nn * nn, sizeof(real_T));
    wk->R = wk->Q + line_slice(nn * nn, sizeof(real_T));
    wk->tau = wk->R + line_slice(nn * nn, sizeof(real_T));
    wk->row = wk->tau + line_slice(nn, sizeof(real_T));
    wk->lapack = wk->row + line_slice(nn, sizeof(real_T));
}

/* B (n-by-n) becomes [Linv*a_1, ..., Linv*a_k, 0, ..., 0] for the k active rows (k <= n,
 * rows(Linv) <= n); row holds n doubles for the copy of each row of Ac. */
static void transformed_normals(const tqxArray_real_T *Ac, const tqxArray_int16_T *active_list,
                                int32_t k, const tqxArray_real_T *Linv, real_T *B, int32_t n,
                                real_T *row)
{
    int32_t ldA = Ac->size[0];
    int32_t take = muIntScalarMin_sint32(Ac->size[1], n);
    int32_t a_size[1], p_size[1];
    tqxArray_real_T a, p;
    int32_t lrows = Linv->size[0];
    int32_t i, j;
    /* The product fills rows 1..lrows of each of the first k columns; everything else
     * is zero. */
    if (lrows < n) {
        for (i = 0; i < k; i++) {
            tqx_fill(&B[i * n + lrows], n - lrows, 0.0);
        }
    }
    tqx_fill(&B[k * n], (n - k) * n, 0.0);
    tqx_view(&a, a_size, 1, row, n);
    a_size[0] = n;
    for (i = 0; i < k; i++) {
        const real_T *src = &Ac->data[active_list->data[i] - 1];
        for (j = 0; j < take; j++) {
            row[j] = src[j * ldA];
        }
        for (j = take; j < n; j++) {
            row[j] = 0.0;
        }
        /* The product lands in B's column itself. */
        tqx_view(&p, p_size, 1, &B[i * n], n);
        mtimes(Linv, &a, &p);
    }
}

extern "C" real_T KWIKfactor_work(const tqxArray_real_T *Ac, const tqxArray_int16_T *active_list,
                                  int16_t n_active, const tqxArray_real_T *Linv, tqxArray_real_T *r_inv,
                                  tqxArray_real_T *active_gain, tqxArray_real_T *neg_reduced_hinv,
                                  int16_t n, const kwik_work *wk)
{
    int32_t k = n_active;
    int32_t lrows = Linv->size[0];
    int32_t i, j, l;
    real_T *Q = wk->Q;
    real_T *R = wk->R;

    /* Each active row fills one column of the n-by-n r_inv: more rows than columns
     * cannot be independent, and would not fit. */
    if (k > n) {
        return RHC_QP_DEPENDENT;
    }
    transformed_normals(Ac, active_list, k, Linv, Q, n, wk->row);
    if (n > 0) {
        xgeqrf_work(Q, n, n, wk->tau, wk->lapack, wk->lwork);
    }
    /* The triangle of R that the test and the back substitution read, before Q
     * replaces the compact factor. */
    for (j = 0; j < k; j++) {
        for (i = 0; i <= j; i++) {
            R[i + j * n] = Q[i + j * n];
        }
    }
    for (i = 0; i < k; i++) {
        if (muDoubleScalarAbs(R[i + i * n]) < DEPENDENT_PIVOT) {
            /* A failure hands back B in r_inv. */
            transformed_normals(Ac, active_list, k, Linv, r_inv->data, n, wk->row);
            return RHC_QP_DEPENDENT;
        }
    }
    if (n > 0) {
        xorgqr_work(Q, n, wk->tau, wk->lapack, wk->lwork);
    }
    real_T *Td = wk->T;
    /* T = Linv'*Q, one dot product per element. */
    if (lrows > 1) {
        const int cnt = lrows, inc = 1;
        for (j = 0; j < n; j++) {
            for (i = 0; i < n; i++) {
                Td[i + j * n] = ddot_(&cnt, &Linv->data[i * lrows], &inc, &Q[j * n], &inc);
            }
        }
    } else {
        for (j = 0; j < n; j++) {
            for (i = 0; i < n; i++) {
                Td[i + j * n] = xdot(lrows, &Linv->data[i * lrows], &Q[j * n]);
            }
        }
    }
    real_T *ri = r_inv->data;
    real_T *nrh = neg_reduced_hinv->data;
    real_T *ag = active_gain->data;
    tqx_fill(ri, n * n, 0.0);
    /* The loops below run with the row index innermost, over contiguous columns;
     * each element still receives its terms one by one in the order of l (and of j
     * in the back-substitution), so the results are those of the element-wise sums. */
    for (j = k - 1; j >= 0; j--) {
        real_T rjj = R[j + j * n];
        ri[j + j * n] = 1.0;
        for (l = j; l < k; l++) {
            ri[j + l * n] = ri[j + l * n] / rjj;
        }
        for (l = j; l < k; l++) {
            real_T rjl = ri[j + l * n];
            const real_T *rcol = &R[j * n];
            real_T *__restrict dst = &ri[l * n];
            for (i = 0; i < j; i++) {
                dst[i] = dst[i] - rcol[i] * rjl;
            }
        }
    }
    /* neg_reduced_hinv(i,j) = 0.0 - T(i,k+1)*T(j,k+1) - ... - T(i,n)*T(j,n) on and
     * above the diagonal, then mirrored. Four terms are taken per pass over a column,
     * subtracted one after another, so each element still sees them in the order of l. */
    for (j = 0; j < n; j++) {
        real_T *__restrict dst = &nrh[j * n];
        tqx_fill(dst, j + 1, 0.0);
        for (l = k; l + 4 <= n; l += 4) {
            const real_T *t0 = &Td[l * n], *t1 = t0 + n, *t2 = t1 + n, *t3 = t2 + n;
            real_T a0 = t0[j], a1 = t1[j], a2 = t2[j], a3 = t3[j];
            for (i = 0; i <= j; i++) {
                dst[i] = dst[i] - t0[i] * a0 - t1[i] * a1 - t2[i] * a2 - t3[i] * a3;
            }
        }
        for (; l < n; l++) {
            const real_T *tcol = &Td[l * n];
            real_T tjl = tcol[j];
            for (i = 0; i <= j; i++) {
                dst[i] = dst[i] - tcol[i] * tjl;
            }
        }
        for (i = 0; i < j; i++) {
            nrh[j + i * n] = dst[i];
        }
    }
    /* active_gain(i,j) = 0.0 + T(i,j)*r_inv(j,j) + ... + T(i,k)*r_inv(j,k), four terms
     * per pass, added in the order of l. */
    for (j = 0; j < k; j++) {
        real_T *__restrict dst = &ag[j * n];
        tqx_fill(dst, n, 0.0);
        for (l = j; l + 4 <= k; l += 4) {
            const real_T *t0 = &Td[l * n], *t1 = t0 + n, *t2 = t1 + n, *t3 = t2 + n;
            real_T r0 = ri[j + l * n], r1 = ri[j + (l + 1) * n], r2 = ri[j + (l + 2) * n],
                   r3 = ri[j + (l + 3) * n];
            for (i = 0; i < n; i++) {
                dst[i] = dst[i] + t0[i] * r0 + t1[i] * r1 + t2[i] * r2 + t3[i] * r3;
            }
        }
        for (; l < k; l++) {
            const real_T *tcol = &Td[l * n];
            real_T rjl = ri[j + l * n];
            for (i = 0; i < n; i++) {
                dst[i] = dst[i] + tcol[i] * rjl;
            }
        }
    }
    return RHC_FACTOR_OK;
}

extern "C" real_T KWIKfactor(const tqxArray_real_T *Ac, const tqxArray_int16_T *active_list,
                             int16_t n_active, const tqxArray_real_T *Linv,
                             tqxArray_real_T *r_inv, tqxArray_real_T *active_gain,
                             tqxArray_real_T *neg_reduced_hinv, int16_t n)
{
    tqxArray_real_T *block;
    kwik_work wk;
    if (n_active > n) {
        return RHC_QP_DEPENDENT;
    }
    TQX_WORK(&block, 1);
    tqx_resize_nofill(block, kwik_work_length(n), 1);
    kwik_work_carve(n, block->data, &wk);
    return KWIKfactor_work(Ac, active_list, n_active, Linv, r_inv, active_gain, neg_reduced_hinv,
                           n, &wk);
}
