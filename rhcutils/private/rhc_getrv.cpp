/* rhc_getrv: the columns of a window of steps, stacked, each followed by pad ones. */
#include "rhc_getrv.h"

extern "C" void rhc_getrv(tqxArray_real_T *dest, const tqxArray_real_T *signal, real_T first,
                          real_T last, real_T pad)
{
    int32_t rows = signal->size[0];
    int32_t cols = signal->size[1];
    real_T blen = (real_T)rows + pad;
    real_T s, k;
    int32_t col, i;
    if (!(first <= last)) {
        return; /* last < first, or a NaN */
    }
    for (s = first; s <= last; s += 1.0) {
        k = s - first;
        col = s <= (real_T)cols - 1.0 ? (int32_t)(s + 1.0) : cols;
        if (col >= 1) {
            for (i = 1; i <= rows; i++) {
                dest->data[(int32_t)((real_T)i + k * blen) - 1] = signal->data[(i - 1) + (col - 1) * rows];
            }
        }
        if (pad != 0.0) {
            dest->data[(int32_t)(k * blen + (real_T)rows + 1.0) - 1] = 1.0;
        }
    }
}
