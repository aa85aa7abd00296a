/* tq_float_colon: y = lo:hi, the row lo, lo+1, ... up to hi, filled from both ends. */
#include "tq_float_colon.h"
#include "asr_s32.h"

#include <math.h>

// A bound that is NaN gives one NaN before the order test, and hi < lo is tested before infinity:
// Inf:0 is empty while 0:Inf is one NaN.
extern "C" void tq_float_colon(real_T lo, real_T hi, tqxArray_real_T *y)
{
    int32_t count;
    int32_t h;
    int32_t j;
    real_T last = lo;
    boolean_T all_nan = false;
    if (isnan(lo) || isnan(hi)) {
        count = 1;
        all_nan = true;
    } else if (hi < lo) {
        count = 0;
    } else if (isinf(lo) || isinf(hi)) {
        count = 1;
        all_nan = true;
    } else {
        // The rounded span can overshoot hi: 0.5:3 gives ndbl 3 and last 3.5, so the cdiff > 0
        // branch drops a step and the row ends at 2.5 with count 3.
        real_T ndbl = floor((hi - lo) + 0.5);
        real_T cdiff;
        real_T u = fabs(lo) > fabs(hi) ? fabs(lo) : fabs(hi);
        real_T c;
        last = lo + ndbl;
        cdiff = last - hi;
        // An end within rounding of hi becomes hi itself, so a tiny overshoot doesn't cost the
        // last element.
        if (fabs(cdiff) < 4.440892098500626e-16 * u) {
            c = ndbl + 1.0;
            last = hi;
        } else if (cdiff > 0.0) {
            c = ndbl;
            last = lo + (ndbl - 1.0);
        } else {
            c = ndbl + 1.0;
        }
        /* A count beyond int32 is clamped; tqxEnsureCapacity then refuses it. */
        count = tqx_count(c);
    }
    tqx_resize(y, 1, count);
    if (count == 0) {
        return;
    }
    if (all_nan) {
        y->data[0] = NAN;
        return;
    }
    y->data[0] = lo;
    if (count > 1) {
        y->data[count - 1] = last;
        h = asr_s32(count - 1, 1);
        for (j = 1; j < h; j++) {
            y->data[j] = lo + (real_T)j;
            y->data[count - 1 - j] = last - (real_T)j;
        }
        // Count 5 has h = 2 and a middle y[2], the mean of both ends; count 4 has h = 1, and y[1]
        // and y[2] come from opposite ends.
        if (2 * h == count - 1) {
            y->data[h] = (last + lo) / 2.0;
        } else {
            y->data[h] = lo + (real_T)h;
            y->data[h + 1] = last - (real_T)h;
        }
    }
}
