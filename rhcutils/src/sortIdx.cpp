/* sortIdx: stable ascending sort with permutation, NaN last; merge and merge_block. */
#include "sortIdx.h"

#include <string.h>

#include "asr_s32.h"

/* Writes the values and positions of one group in the given order to x[o ..] and
 * idx[o ..]. */
static void put_group(tqxArray_int32_T *idx, tqxArray_real_T *x, int32_t o, const real_T *v,
                      const int32_t *p, const int32_t *order, int32_t g)
{
    int32_t j;
    for (j = 0; j < g; j++) {
        x->data[o + j] = v[order[j]];
        idx->data[o + j] = p[order[j]];
    }
}

/* Order of four values by the fixed network; strict comparisons keep ties in order. */
static void order_four(const real_T *a, int32_t *order)
{
    int32_t i1, i2, i3, i4;
    if (a[1] < a[0]) {
        i1 = 1;
        i2 = 0;
    } else {
        i1 = 0;
        i2 = 1;
    }
    if (a[3] < a[2]) {
        i3 = 3;
        i4 = 2;
    } else {
        i3 = 2;
        i4 = 3;
    }
    if (!(a[i3] < a[i1])) {
        if (!(a[i3] < a[i2])) {
            order[0] = i1; order[1] = i2; order[2] = i3; order[3] = i4;
        } else if (!(a[i4] < a[i2])) {
            order[0] = i1; order[1] = i3; order[2] = i2; order[3] = i4;
        } else {
            order[0] = i1; order[1] = i3; order[2] = i4; order[3] = i2;
        }
    } else if (!(a[i4] < a[i1])) {
        if (!(a[i4] < a[i2])) {
            order[0] = i3; order[1] = i1; order[2] = i2; order[3] = i4;
        } else {
            order[0] = i3; order[1] = i1; order[2] = i4; order[3] = i2;
        }
    } else {
        order[0] = i3; order[1] = i4; order[2] = i1; order[3] = i2;
    }
}

/* Order of the one to three values left over after the groups of four. */
static void order_small(const real_T *a, int32_t g, int32_t *order)
{
    order[0] = 0;
    order[1] = 1;
    order[2] = 2;
    if (g == 2) {
        if (a[1] < a[0]) {
            order[0] = 1;
            order[1] = 0;
        }
    } else if (g == 3) {
        if (!(a[1] < a[0])) {
            if (!(a[2] < a[1])) {
                /* 1, 2, 3 */
            } else if (a[2] < a[0]) {
                order[0] = 2; order[1] = 0; order[2] = 1;
            } else {
                order[0] = 0; order[1] = 2; order[2] = 1;
            }
        } else {
            if (!(a[2] < a[0])) {
                order[0] = 1; order[1] = 0; order[2] = 2;
            } else if (!(a[2] < a[1])) {
                order[0] = 1; order[1] = 2; order[2] = 0;
            } else {
                order[0] = 2; order[1] = 1; order[2] = 0;
            }
        }
    }
}

/* Merges the two runs of one pair back from the buffers into x and idx, starting at
 * o; the buffers hold the left run (np entries) followed by the right run (nq). */
static void merge_from(tqxArray_int32_T *idx, tqxArray_real_T *x, int32_t o, int32_t np,
                       int32_t nq, const int32_t *ib, const real_T *xb)
{
    int32_t p = 0;
    int32_t r = np;
    int32_t end = np + nq;
    for (;;) {
        if (xb[r] < xb[p]) {
            x->data[o] = xb[r];
            idx->data[o] = ib[r];
            r++;
            o++;
            if (r == end) {
                /* Right run used up: the rest of the left run follows. */
                for (; p < np; p++, o++) {
                    x->data[o] = xb[p];
                    idx->data[o] = ib[p];
                }
                return;
            }
        } else {
            x->data[o] = xb[p];
            idx->data[o] = ib[p];
            p++;
            o++;
            if (p == np) {
                /* Left run used up: the rest of the right run is already in place. */
                return;
            }
        }
    }
}

/* One block of 256 values at s, sorted from runs of four through local buffers. */
static void merge_pow2_block(tqxArray_int32_T *idx, tqxArray_real_T *x, int32_t s)
{
    real_T xbuf[256];
    int32_t ibuf[256];
    int32_t L, start, j;
    for (L = 4; L <= 128; L *= 2) {
        for (start = s; start < s + 256; start += 2 * L) {
            for (j = 0; j < 2 * L; j++) {
                xbuf[j] = x->data[start + j];
                ibuf[j] = idx->data[start + j];
            }
            merge_from(idx, x, start, L, L, ibuf, xbuf);
        }
    }
}

extern "C" void merge(tqxArray_int32_T *idx, tqxArray_real_T *x, int32_t offset, int32_t np,
                      int32_t nq, tqxArray_int32_T *iwork, tqxArray_real_T *xwork)
{
    int32_t j;
    if (np == 0 || nq == 0) {
        return;
    }
    for (j = 0; j < np + nq; j++) {
        xwork->data[j] = x->data[offset + j];
        iwork->data[j] = idx->data[offset + j];
    }
    merge_from(idx, x, offset, np, nq, iwork->data, xwork->data);
}

extern "C" void merge_block(tqxArray_int32_T *idx, tqxArray_real_T *x, int32_t offset, int32_t n,
                            int32_t preSortLevel, tqxArray_int32_T *iwork,
                            tqxArray_real_T *xwork)
{
    int32_t nBlocks = asr_s32(n, preSortLevel);
    int32_t bLen = 1 << preSortLevel;
    int32_t j;
    while (nBlocks > 1) {
        if ((nBlocks & 1) != 0) {
            nBlocks--;
            if (n - bLen * nBlocks > bLen) {
                /* The last full block and everything after it become one run. */
                merge(idx, x, offset + bLen * nBlocks, bLen, n - bLen * (nBlocks + 1), iwork,
                      xwork);
            }
        }
        nBlocks = asr_s32(nBlocks, 1);
        for (j = 0; j < nBlocks; j++) {
            merge(idx, x, offset + 2 * bLen * j, bLen, bLen, iwork, xwork);
        }
        bLen *= 2;
    }
    if (n > bLen) {
        merge(idx, x, offset, bLen, n - bLen, iwork, xwork);
    }
}

extern "C" void sortIdx(tqxArray_real_T *x, tqxArray_int32_T *idx)
{
    tqxArray_real_T *xc, *xwork;
    tqxArray_int32_T *iwork;
    real_T v4[4] = {0.0, 0.0, 0.0, 0.0};
    int32_t p4[4] = {0, 0, 0, 0};
    int32_t order[4];
    int32_t n = tqx_numel(x->size, x->ndims);
    int32_t k, j, g = 0, m = 0, q, B, r;

    TQX_WORK(&xc, 1, &iwork, 1, &xwork, 1);
    tqx_copy(x, xc);
    tqx_resize(idx, n, 1);
    tqx_fill(idx->data, n, 0);
    tqx_resize(iwork, n, 1);
    tqx_resize(xwork, n, 1);
    for (k = 0; k < n; k++) {
        iwork->data[k] = 0;
        xwork->data[k] = 0.0;
    }

    /* First pass: NaN values fill the tail of xwork from the back; the others are
     * ordered in groups of four and written back over positions already read. */
    for (k = 0; k < n; k++) {
        real_T y = xc->data[k];
        if (muDoubleScalarIsNaN(y)) {
            idx->data[n - 1 - m] = k + 1;
            xwork->data[n - 1 - m] = y;
            m++;
        } else {
            v4[g] = y;
            p4[g] = k + 1;
            g++;
            if (g == 4) {
                order_four(v4, order);
                put_group(idx, xc, (k + 1 - m) - 4, v4, p4, order, 4);
                g = 0;
            }
        }
    }
    q = n - m;
    if (g > 0) {
        order_small(v4, g, order);
        put_group(idx, xc, q - g, v4, p4, order, g);
    }

    /* The NaN values stand reversed at q .. n-1 of xwork: put them back in input order. */
    for (j = 1; j <= m / 2; j++) {
        int32_t a = q + j - 1;
        int32_t b = n - j;
        int32_t t = idx->data[a];
        idx->data[a] = idx->data[b];
        idx->data[b] = t;
        xc->data[a] = xwork->data[b];
        xc->data[b] = xwork->data[a];
    }
    if ((m & 1) != 0) {
        int32_t mid = q + m / 2;
        xc->data[mid] = xwork->data[mid];
    }

    /* Merging of the q non-NaN values, from runs of four. */
    if (q > 1) {
        B = asr_s32(q, 8);
        if (n >= 256 && B >= 1) {
            for (j = 0; j < B; j++) {
                merge_pow2_block(idx, xc, 256 * j);
            }
            r = q - 256 * B;
            if (r > 0) {
                merge_block(idx, xc, 256 * B, r, 2, iwork, xwork);
            }
            merge_block(idx, xc, 0, q, 8, iwork, xwork);
        } else {
            merge_block(idx, xc, 0, q, 2, iwork, xwork);
        }
    }

    if (n > 0) {
        memcpy(x->data, xc->data, sizeof(real_T) * (size_t)n);
    }
}
