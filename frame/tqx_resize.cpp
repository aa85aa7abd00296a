/* tqx_resize: X gets the extents rows-by-cols (a one-extent record gets rows*cols) and a block that holds them; elements keep their linear positions, new ones are zero when the block grew. */
#include "tqxArray.h"

/* One implementation for every element type: the records share one layout. */
static void resize_record(tqxArray_real_T *X, int32_t rows, int32_t cols, int32_t elem_size)
{
    int32_t old = tqx_numel(X->size, X->ndims);
    if (X->ndims > 1) {
        X->size[0] = rows;
        X->size[1] = cols;
    } else {
        X->size[0] = rows * cols;
    }
    tqxEnsureCapacity(X, old, elem_size);
}

void tqx_resize(tqxArray_real_T *X, int32_t rows, int32_t cols)
{
    resize_record(X, rows, cols, (int32_t)sizeof(real_T));
}

void tqx_resize(tqxArray_int32_T *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(int32_t));
}

void tqx_resize(tqxArray_int16_T *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(int16_t));
}

void tqx_resize(tqxArray_boolean_T *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(boolean_T));
}

void tqx_resize(tqxArray_ptrdiff_t *X, int32_t rows, int32_t cols)
{
    resize_record((tqxArray_real_T *)(void *)X, rows, cols, (int32_t)sizeof(ptrdiff_t));
}
