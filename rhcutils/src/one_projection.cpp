/* one_projection: column k of {x : A x <= b} eliminated by Fourier-Motzkin, the combined
 * system pruned of redundant rows. */
#include "one_projection.h"

#include "rdivide.h"
#include "rdivide_matrix.h"
#include "regionprune.h"
#include "tq_float_colon.h"

/* The rows whose coefficient a satisfies the test, 1-based, ascending, as doubles. */
enum { ROWS_ZERO, ROWS_POS, ROWS_NEG };

static void find_rows(const tqxArray_real_T *a, int32_t which, tqxArray_boolean_T *mask,
                      tqxArray_int32_T *found, tqxArray_real_T *rows)
{
    int32_t m = a->size[0];
    int32_t i, c = 0, old;
    old = mask->size[0];
    mask->size[0] = m;
    TQX_ENSURE(mask, old, boolean_T);
    for (i = 0; i < m; i++) {
        real_T v = a->data[i];
        if (which == ROWS_ZERO) {
            mask->data[i] = (1e-8 > muDoubleScalarAbs(v));
        } else if (which == ROWS_POS) {
            mask->data[i] = (v >= 1e-8);
        } else {
            mask->data[i] = (v <= -1e-8);
        }
        if (mask->data[i]) {
            c++;
        }
    }
    old = found->size[0];
    found->size[0] = c;
    TQX_ENSURE(found, old, int32_t);
    c = 0;
    for (i = 0; i < m; i++) {
        if (mask->data[i]) {
            found->data[c++] = i + 1;
        }
    }
    old = rows->size[0];
    rows->size[0] = c;
    TQX_ENSURE(rows, old, real_T);
    for (i = 0; i < c; i++) {
        rows->data[i] = (real_T)found->data[i];
    }
}

/* Scaled copies of the rows listed in `rows`: c = b(rows) ./ a(rows) and
 * U = (-A(rows, cols)) ./ R with every entry of R's row p equal to a(rows(p)). */
static void scale_rows(const tqxArray_real_T *A, const tqxArray_real_T *b,
                       const tqxArray_real_T *a, const tqxArray_real_T *rows,
                       const tqxArray_real_T *cols, int32_t ncols, tqxArray_real_T *br,
                       tqxArray_real_T *ar, tqxArray_real_T *negA, tqxArray_real_T *R,
                       tqxArray_real_T *c, tqxArray_real_T *U)
{
    int32_t m = A->size[0];
    int32_t nr = rows->size[0];
    int32_t p, j, old;
    old = br->size[0];
    br->size[0] = nr;
    TQX_ENSURE(br, old, real_T);
    old = ar->size[0];
    ar->size[0] = nr;
    TQX_ENSURE(ar, old, real_T);
    for (p = 0; p < nr; p++) {
        int32_t ri = (int32_t)rows->data[p] - 1;
        br->data[p] = b->data[ri];
        ar->data[p] = a->data[ri];
    }
    rdivide(br, ar, c);
    tqx_resize(negA, nr, ncols);
    tqx_resize(R, nr, ncols);
    for (j = 0; j < ncols; j++) {
        int32_t cj = (int32_t)cols->data[j] - 1;
        for (p = 0; p < nr; p++) {
            negA->data[p + j * nr] = -A->data[((int32_t)rows->data[p] - 1) + cj * m];
            R->data[p + j * nr] = ar->data[p];
        }
    }
    rdivide_matrix(negA, R, U);
}

extern "C" void one_projection(const tqxArray_real_T *A, const tqxArray_real_T *b, real_T k,
                               real_T n, tqxArray_real_T *Aout, tqxArray_real_T *bout)
{
    tqxArray_real_T *other_cols = NULL, *run = NULL, *a = NULL;
    tqxArray_boolean_T *mask = NULL;
    tqxArray_int32_T *found = NULL;
    tqxArray_real_T *zero_rows = NULL, *pos_rows = NULL, *neg_rows = NULL;
    tqxArray_real_T *br = NULL, *ar = NULL, *negA = NULL, *R = NULL;
    tqxArray_real_T *cp = NULL, *Up = NULL, *cn = NULL, *Un = NULL;
    tqxArray_real_T *A2 = NULL, *b2 = NULL, *kept = NULL;
    int32_t m = A->size[0];
    int32_t kc = (int32_t)k - 1;
    int32_t nc, nZ, nP, nN, rows_out, i, j, p, q, old, nrun;
    int64_t total;

    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqxInit_real_T(&other_cols, 2, true);
    tqxInit_real_T(&run, 2, true);
    tqxInit_real_T(&a, 1, true);
    TQX_INIT(&mask, 1);
    TQX_INIT(&found, 1);
    tqxInit_real_T(&zero_rows, 1, true);
    tqxInit_real_T(&pos_rows, 1, true);
    tqxInit_real_T(&neg_rows, 1, true);

    /* other_cols = 1 .. k-1, k+1 .. n. */
    tq_float_colon(1.0, k - 1.0, run);
    nrun = run->size[1];
    other_cols->size[0] = 1;
    other_cols->size[1] = nrun;
    TQX_ENSURE(other_cols, 0, real_T);
    for (j = 0; j < nrun; j++) {
        other_cols->data[j] = run->data[j];
    }
    tq_float_colon(k + 1.0, n, run);
    old = nrun;
    other_cols->size[1] = nrun + run->size[1];
    TQX_ENSURE(other_cols, old, real_T);
    for (j = 0; j < run->size[1]; j++) {
        other_cols->data[nrun + j] = run->data[j];
    }
    nc = other_cols->size[1];

    a->size[0] = m;
    TQX_ENSURE(a, 0, real_T);
    for (i = 0; i < m; i++) {
        a->data[i] = A->data[i + kc * m];
    }
    find_rows(a, ROWS_ZERO, mask, found, zero_rows);
    find_rows(a, ROWS_POS, mask, found, pos_rows);
    find_rows(a, ROWS_NEG, mask, found, neg_rows);
    nZ = zero_rows->size[0];
    nP = pos_rows->size[0];
    nN = neg_rows->size[0];
    total = (int64_t)nZ + (int64_t)nP * (int64_t)nN;
    if (total > 1073741824LL) {
        tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:OutOfMemory", 0);
    }
    rows_out = (int32_t)total;

    tqx_resize(Aout, rows_out, nc);
    for (j = 0; j < nc; j++) {
        int32_t cj = (int32_t)other_cols->data[j] - 1;
        for (i = 0; i < nZ; i++) {
            Aout->data[i + j * rows_out] = A->data[((int32_t)zero_rows->data[i] - 1) + cj * m];
        }
        for (i = nZ; i < rows_out; i++) {
            Aout->data[i + j * rows_out] = 0.0;
        }
    }
    old = bout->size[0];
    bout->size[0] = rows_out;
    TQX_ENSURE(bout, old, real_T);
    for (i = 0; i < nZ; i++) {
        bout->data[i] = b->data[(int32_t)zero_rows->data[i] - 1];
    }
    for (i = nZ; i < rows_out; i++) {
        bout->data[i] = 0.0;
    }

    if (nP != 0 && nN != 0) {
        tqxInit_real_T(&br, 1, true);
        tqxInit_real_T(&ar, 1, true);
        tqxInit_real_T(&negA, 2, true);
        tqxInit_real_T(&R, 2, true);
        tqxInit_real_T(&cp, 1, true);
        tqxInit_real_T(&Up, 2, true);
        tqxInit_real_T(&cn, 1, true);
        tqxInit_real_T(&Un, 2, true);
        scale_rows(A, b, a, pos_rows, other_cols, nc, br, ar, negA, R, cp, Up);
        scale_rows(A, b, a, neg_rows, other_cols, nc, br, ar, negA, R, cn, Un);
        /* Row (p, q): (A_p/a_p - A_q/a_q) x <= b_p/a_p - b_q/a_q. */
        for (p = 0; p < nP; p++) {
            for (q = 0; q < nN; q++) {
                int32_t r = nZ + p * nN + q;
                for (j = 0; j < nc; j++) {
                    Aout->data[r + j * rows_out] = Un->data[q + j * nN] - Up->data[p + j * nP];
                }
                bout->data[r] = cp->data[p] - cn->data[q];
            }
        }

        tqxInit_real_T(&A2, 2, true);
        tqxInit_real_T(&b2, 1, true);
        tqxInit_real_T(&kept, 1, true);
        A2->size[0] = rows_out;
        A2->size[1] = nc;
        TQX_ENSURE(A2, 0, real_T);
        for (i = 0; i < rows_out * nc; i++) {
            A2->data[i] = Aout->data[i];
        }
        b2->size[0] = rows_out;
        TQX_ENSURE(b2, 0, real_T);
        for (i = 0; i < rows_out; i++) {
            b2->data[i] = bout->data[i];
        }
        regionprune(A2, b2, 1e-4, 1e-6, 1000.0, 0.0, Aout, bout, kept);
        TQX_FREE(&kept);
        TQX_FREE(&b2);
        TQX_FREE(&A2);
        TQX_FREE(&Un);
        TQX_FREE(&cn);
        TQX_FREE(&Up);
        TQX_FREE(&cp);
        TQX_FREE(&R);
        TQX_FREE(&negA);
        TQX_FREE(&ar);
        TQX_FREE(&br);
    }

    TQX_FREE(&neg_rows);
    TQX_FREE(&pos_rows);
    TQX_FREE(&zero_rows);
    TQX_FREE(&found);
    TQX_FREE(&mask);
    TQX_FREE(&a);
    TQX_FREE(&run);
    TQX_FREE(&other_cols);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
