/* Unconstrained: x = -Hinv*f, one negated row of Hinv at a time. */
#include "Unconstrained.h"

#include "xdot.h"

extern "C" void Unconstrained(const tqxArray_real_T *Hinv, const tqxArray_real_T *f,
                              tqxArray_real_T *x, int16_t n)
{
    tqxArray_real_T *row;
    int32_t cols = Hinv->size[1];
    int32_t ld = Hinv->size[0];
    int32_t i, j;
    TQX_WORK(&row, 2);
    tqx_resize_nofill(row, 1, cols);
    for (i = 0; i < n; i++) {
        /* Row i of Hinv, negated as it is copied. */
        for (j = 0; j < cols; j++) {
            row->data[j] = -Hinv->data[i + (int64_t)j * ld];
        }
        x->data[i] = xdot(cols, row->data, f->data);
    }
}
