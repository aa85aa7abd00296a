/* regionshadow: projection of {x : A x <= b} by eliminating the coordinates in I one at a
 * time, after an emptiness pre-test; unique of the coordinate list; the growth warning. */
#include "regionshadow.h"

#include "eps.h"
#include "frame.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "check_polyhedron.h"
#include "one_projection.h"
#include "regionshadow_settings.h"
#include "regionvoid.h"
#include "sort.h"

/* Rows above which eliminating is likely to grow the system badly. */
#define SHADOW_WARN_ROWS 25

/* Stable bottom-up merge of perm over the runs [lo, mid) and [mid, hi): the left entry
 * goes first unless the right value is smaller, and every NaN goes after the numbers. */
static void unique_merge(const real_T *v, int32_t *perm, int32_t *work, int32_t lo, int32_t mid,
                         int32_t hi)
{
    int32_t p = lo, r = mid, o = lo;
    while (p < mid && r < hi) {
        real_T left = v[perm[p]];
        real_T right = v[perm[r]];
        if (right >= left || muDoubleScalarIsNaN(right)) {
            work[o++] = perm[p++];
        } else {
            work[o++] = perm[r++];
        }
    }
    while (p < mid) {
        work[o++] = perm[p++];
    }
    while (r < hi) {
        work[o++] = perm[r++];
    }
    for (o = lo; o < hi; o++) {
        perm[o] = work[o];
    }
}

extern "C" void unique(tqxArray_real_T *I)
{
    tqxArray_int32_T *perm, *work;
    tqxArray_real_T *y;
    int32_t na = tqx_numel(I->size, I->ndims);
    int32_t k, width, nMInf = 0, nNaN = 0, nInf = 0, out = 0, end;

    TQX_WORK(&perm, 1, &work, 1, &y, 1);
    tqx_resize(perm, na, 1);
    tqx_resize(work, na, 1);
    tqx_resize(y, na, 1);
    for (k = 0; k < na; k++) {
        perm->data[k] = k;
    }
    /* Pairs first, then runs of 2, 4, 8, ... merged pairwise from the left. */
    for (width = 1; width < na; width *= 2) {
        for (k = 0; k + width < na; k += 2 * width) {
            int32_t hi = (na - k > 2 * width) ? k + 2 * width : na;
            unique_merge(I->data, perm->data, work->data, k, k + width, hi);
        }
    }
    for (k = 0; k < na; k++) {
        y->data[k] = I->data[perm->data[k]];
    }

    while (nMInf < na && muDoubleScalarIsInf(y->data[nMInf]) && y->data[nMInf] < 0.0) {
        nMInf++;
    }
    while (nNaN < na - nMInf && muDoubleScalarIsNaN(y->data[na - 1 - nNaN])) {
        nNaN++;
    }
    while (nInf < na - nMInf - nNaN && muDoubleScalarIsInf(y->data[na - 1 - nNaN - nInf]) &&
           y->data[na - 1 - nNaN - nInf] > 0.0) {
        nInf++;
    }

    /* The output is never longer than the input, so I's block holds it. */
    if (nMInf > 0) {
        I->data[out++] = y->data[0];
    }
    end = na - nNaN - nInf;
    k = nMInf;
    while (k < end) {
        real_T x = y->data[k];
        real_T tol = eps(muDoubleScalarAbs(x / 2.0));
        I->data[out++] = x;
        k++;
        while (k < end && muDoubleScalarAbs(x - y->data[k]) < tol) {
            k++;
        }
    }
    if (nInf > 0) {
        I->data[out++] = y->data[end];
    }
    for (k = na - nNaN; k < na; k++) {
        I->data[out++] = y->data[k];
    }
    tqx_resize(I, out, 1);
}

/* Shortest decimal text of v that reads back to v. */
static void number_text(real_T v, char *buf, size_t len)
{
    int p;
    if (muDoubleScalarIsNaN(v)) {
        snprintf(buf, len, "NaN");
        return;
    }
    if (muDoubleScalarIsInf(v)) {
        snprintf(buf, len, v < 0.0 ? "-Inf" : "Inf");
        return;
    }
    for (p = 1; p <= 17; p++) {
        snprintf(buf, len, "%.*g", p, v);
        if (strtod(buf, NULL) == v) {
            return;
        }
    }
}

/* Every entry of I must be a whole number in 1..n: the coordinates of A. */
static void check_coordinates(const tqxArray_real_T *I, int32_t n)
{
    int32_t na = tqx_numel(I->size, I->ndims);
    int32_t k;
    char text[40];
    for (k = 0; k < na; k++) {
        real_T v = I->data[k];
        if (!(v >= 1.0 && v <= (real_T)n && muDoubleScalarFloor(v) == v)) {
            number_text(v, text, sizeof(text));
            tqrtErrMsgIdAndTxt(root_tls, "RHC:computation:ERHCRegionShadowBadIndex", 10,
                               TQRT_ARG_CHAR, 1, "I", TQRT_ARG_INT32, k + 1, TQRT_ARG_CHAR,
                               (int32_t)strlen(text), text, TQRT_ARG_INT32, n);
        }
    }
}

/* Prints the catalogue text of the growth warning: "message", "getString", "fprintf".
 * *msg receives the message object, which the caller releases. */
static void issue_warning(tsxArray **msg)
{
    /* Line and column of each call in the script the routine was written from. */
    static const call_site site_message = {38, 15, "regionshadow", "rhcutils/src/regionshadow"};
    static const call_site site_getstring = {39, 24, "regionshadow", "rhcutils/src/regionshadow"};
    static const call_site site_fprintf = {39, 9, "regionshadow", "rhcutils/src/regionshadow"};
    /* Percent, s, backslash, n: the host's fprintf turns the escape into a line end. */
    static const char fmt[4] = {'%', 's', '\\', 'n'};
    tsxArray *in[2];
    tsxArray *txt = tqx_catalogue_text("RHC:computation:ERHCRegionShadowWarning", msg, &site_message,
                                       &site_getstring);
    in[0] = tqx_char_row(fmt, 4);
    in[1] = txt; /* consumed by the call */
    (void)tqx_call("fprintf", 0, 2, in, &site_fprintf);
}

extern "C" void regionshadow(tqxArray_real_T *A, tqxArray_real_T *b, tqxArray_real_T *I,
                             tqxArray_real_T *A_proj, tqxArray_real_T *b_proj, real_T *is_empty)
{
    tqxArray_real_T *A1, *b1;
    tsxArray *msg = NULL;
    boolean_T warned = false;
    int32_t n, N, i, j;
    real_T nx;
    boolean_T decided;

    check_polyhedron(A, b);
    n = A->size[1];
    check_coordinates(I, n);

    nx = (real_T)n;
    /* An "empty" that the test could not certify is not shown, and the projection goes
     * on: the empty answer would lose the whole system on a guess. */
    if (regionvoid_test(A, b, SHADOW_VOID_ZEROTOL, SHADOW_VOID_MAXITER, &decided) && decided) {
        real_T nan = txGetNaN();
        tqx_resize(A_proj, 1, n);
        tqx_fill(A_proj->data, n, nan);
        tqx_resize(b_proj, 1, 1);
        b_proj->data[0] = nan;
        *is_empty = 1.0;
        return;
    }
    *is_empty = 0.0;
    tqx_copy(A, A_proj);
    tqx_copy(b, b_proj);

    unique(I);
    sort(I);
    N = tqx_numel(I->size, I->ndims);
    TQX_WORK(&A1, 2, &b1, 1);
    for (i = 0; i < N; i++) {
        if (b_proj->size[0] > SHADOW_WARN_ROWS && !warned) {
            warned = true;
            issue_warning(&msg);
        }
        tqx_copy(A_proj, A1);
        tqx_copy(b_proj, b1);
        one_projection(A1, b1, I->data[i], nx, A_proj, b_proj);
        /* Later coordinates move one column left. */
        for (j = i + 1; j < N; j++) {
            I->data[j] = I->data[j] - 1.0;
        }
        nx = nx - 1.0;
    }
    tqrtDestroyArray(&msg);
}
