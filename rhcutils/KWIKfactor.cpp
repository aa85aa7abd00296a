/* KWIKfactor: from scratch, the inverse triangular factor of the transformed active
 * normals, the gain of the active rows and the negated reduced inverse Hessian. */
#include "KWIKfactor.h"

#include "mtimes.h"
#include "qr_full.h"
#include "xdot.h"

#define DEPENDENT_PIVOT 1e-12

extern "C" real_T KWIKfactor(const tqxArray_real_T *Ac, const tqxArray_int16_T *active_list,
                             int16_t n_active, const tqxArray_real_T *Linv,
                             tqxArray_real_T *r_inv, tqxArray_real_T *active_gain,
                             tqxArray_real_T *neg_reduced_hinv, int16_t n)
{
    tqxArray_real_T *T = NULL;
    tqxArray_real_T *Q = NULL;
    tqxArray_real_T *R = NULL;
    tqxArray_real_T *a = NULL;
    tqxArray_real_T *p = NULL;
    int32_t k = n_active;
    int32_t lrows = Linv->size[0];
    int32_t i, j, l;
    real_T status = 1.0;

    /* Each active row fills one column of the n-by-n r_inv: more rows than columns
     * cannot be independent, and would not fit. */
    if (k > n) {
        return -2.0;
    }
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    TQX_INIT(&T, 2);
    TQX_INIT(&Q, 2);
    TQX_INIT(&R, 2);
    TQX_INIT(&a, 1);
    TQX_INIT(&p, 1);

    tqx_fill(r_inv->data, n * n, 0.0);
    for (i = 0; i < k; i++) {
        int32_t row = active_list->data[i];
        tqx_take_rows(Ac, &row, 1, a);
        mtimes(Linv, a, p);
        for (l = 0; l < lrows; l++) {
            r_inv->data[l + i * n] = p->data[l];
        }
    }
    qr_full(r_inv, Q, R);
    for (i = 0; i < k; i++) {
        if (muDoubleScalarAbs(R->data[i + i * n]) < DEPENDENT_PIVOT) {
            status = -2.0;
            break;
        }
    }
    if (status == 1.0) {
        tqx_resize(T, Linv->size[0], Linv->size[1]);
        for (i = 0; i < n; i++) {
            for (j = 0; j < n; j++) {
                T->data[i + j * n] = xdot(lrows, &Linv->data[i * lrows], &Q->data[j * n]);
            }
        }
        real_T *ri = r_inv->data;
        real_T *nrh = neg_reduced_hinv->data;
        real_T *ag = active_gain->data;
        const real_T *Td = T->data;
        tqx_fill(ri, n * n, 0.0);
        /* The loops below run with the row index innermost, over contiguous columns;
         * each element still receives its terms one by one in the order of l (and of j
         * in the back-substitution), so the results are those of the element-wise sums. */
        for (j = k - 1; j >= 0; j--) {
            real_T rjj = R->data[j + j * n];
            ri[j + j * n] = 1.0;
            for (l = j; l < k; l++) {
                ri[j + l * n] = ri[j + l * n] / rjj;
            }
            for (l = j; l < k; l++) {
                real_T rjl = ri[j + l * n];
                const real_T *rcol = &R->data[j * n];
                real_T *__restrict dst = &ri[l * n];
                for (i = 0; i < j; i++) {
                    dst[i] = dst[i] - rcol[i] * rjl;
                }
            }
        }
        /* neg_reduced_hinv(i,j) = 0.0 - T(i,k+1)*T(j,k+1) - ... - T(i,n)*T(j,n) on and
         * above the diagonal, then mirrored. */
        for (j = 0; j < n; j++) {
            real_T *__restrict dst = &nrh[j * n];
            tqx_fill(dst, j + 1, 0.0);
            for (l = k; l < n; l++) {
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
        /* active_gain(i,j) = 0.0 + T(i,j)*r_inv(j,j) + ... + T(i,k)*r_inv(j,k). */
        for (j = 0; j < k; j++) {
            real_T *__restrict dst = &ag[j * n];
            tqx_fill(dst, n, 0.0);
            for (l = j; l < k; l++) {
                const real_T *tcol = &Td[l * n];
                real_T rjl = ri[j + l * n];
                for (i = 0; i < n; i++) {
                    dst[i] = dst[i] + tcol[i] * rjl;
                }
            }
        }
    }
    TQX_FREE(&p);
    TQX_FREE(&a);
    TQX_FREE(&R);
    TQX_FREE(&Q);
    TQX_FREE(&T);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
    return status;
}
