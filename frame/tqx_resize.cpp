/* tqx_resize: X gets the extents rows-by-cols (a one-extent record gets rows*cols) and a block that holds them; elements keep their linear positions, new ones are zero when the block grew (tqx_resize_nofill: not zeroed, for a caller that writes them all). */
#include "tqxArray.h"

/* The extents and the growth when the block is too small (or the extents are not one
 * or two, or negative): kept out of line, so that the common case below needs no
 * stack frame. */
static void __attribute__((noinline)) resize_grow(tqxArray_real_T *X, int32_t rows, int32_t cols,
                                                   int32_t elem_size, boolean_T fill)
{
    int32_t old = tqx_numel(X->size, X->ndims);
    if (X->ndims > 1) {
        X->size[0] = rows;
        X->size[1] = cols;
    } else {
        X->size[0] = rows * cols;
    }
    if (fill) {
        tqxEnsureCapacity(X, old, elem_size);
    } else {
        tqxEnsureCapacityNoFill(X, old, elem_size);
    }
}

/* One implementation for every element type: the records share one layout. */
static inline void resize_record(tqxArray_real_T *X, int32_t rows, int32_t cols, int32_t elem_size,
                                 boolean_T fill)
{
    /* New extents within the block: nothing to grow, and no count of the old extents. */
    if ((rows | cols) >= 0 && (int64_t)rows * cols <= X->capacity) {
        if (X->ndims == 1) {
            X->size[0] = rows * cols;
            return;
        }
        if (X->ndims == 2) {
            X->size[0] = rows;
            X->size[1] = cols;
            return;
        }
    }
    resize_grow(X, rows, cols, elem_size, fill);
}

void tqx_resize(tqxArray_real_T *X, int32_t rows, int32_t cols)
{
    resize_record(X, rows, cols, (int32_t)sizeof(real_T), true);
}

void tqx_resize(tqxArray_int32_T *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(int32_t), true);
}

void tqx_resize(tqxArray_int16_T *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(int16_t), true);
}

void tqx_resize(tqxArray_boolean_T *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(boolean_T), true);
}

void tqx_resize_nofill(tqxArray_real_T *X, int32_t rows, int32_t cols)
{
    resize_record(X, rows, cols, (int32_t)sizeof(real_T), false);
}

void tqx_resize_nofill(tqxArray_int32_T *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(int32_t), false);
}
