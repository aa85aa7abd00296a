/* qr_full: full QR by LAPACKE_dgeqrf and LAPACKE_dorgqr. A tall A is factorised in
 * Q's own block (padded with zero columns); otherwise a copy of A is factorised and
 * its first rows columns become Q. */
#include "qr_full.h"

#include <lapacke.h>

#include "xgeqrf.h"

/* R(:, 1..c) = the upper triangle of the first c columns of the compact factor F
 * (rows rows, c <= rows), zeros below the diagonal. */
static void take_upper(const real_T *F, int32_t rows, int32_t c, tqxArray_real_T *R)
{
    int32_t i, j;
    for (j = 0; j < c; j++) {
        for (i = 0; i <= j; i++) {
            R->data[i + j * rows] = F[i + j * rows];
        }
        for (i = j + 1; i < rows; i++) {
            R->data[i + j * rows] = 0.0;
        }
    }
}

extern "C" void qr_full(const tqxArray_real_T *A, tqxArray_real_T *Q, tqxArray_real_T *R)
{
    tqxArray_real_T *tau, *W;
    int32_t rows = A->size[0];
    int32_t cols = A->size[1];
    int32_t i, j, info;

    TQX_WORK(&tau, 1);
    tqx_resize(Q, rows, rows);
    tqx_resize(R, rows, cols);
    if (rows > cols) {
        for (i = 0; i < rows * cols; i++) {
            Q->data[i] = A->data[i];
        }
        tqx_fill(&Q->data[rows * cols], rows * (rows - cols), 0.0);
        xgeqrf(Q, tau);
        take_upper(Q->data, rows, cols, R);
        info = (int32_t)LAPACKE_dorgqr(LAPACK_COL_MAJOR, rows, rows, cols, Q->data, rows,
                                       tau->data);
        if (info != 0) {
            tqx_fill(Q->data, rows * rows, txGetNaN());
        }
    } else {
        TQX_WORK_ADD(&W, 2);
        tqx_copy(A, W);
        xgeqrf(W, tau);
        take_upper(W->data, rows, rows, R);
        for (j = rows; j < cols; j++) {
            for (i = 0; i < rows; i++) {
                R->data[i + j * rows] = W->data[i + j * rows];
            }
        }
        if (rows > 0) {
            info = (int32_t)LAPACKE_dorgqr(LAPACK_COL_MAJOR, rows, rows, rows, W->data, rows,
                                           tau->data);
            if (info != 0) {
                tqx_fill(W->data, rows * cols, txGetNaN());
            }
        }
        for (i = 0; i < rows * rows; i++) {
            Q->data[i] = W->data[i];
        }
    }
}
