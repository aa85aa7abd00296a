/* tqx_copy: dst gets the extents of src (rows-by-cols, or rows*cols for a one-extent dst) and a copy of its elements; src is not changed. */
#include "tqxArray.h"

#include <string.h>

/* The records share one layout: the extents of src decide dst's, the element size the
 * bytes copied. */
static void copy_elements(const tqxArray_real_T *src, void *dst_data, size_t elem_size)
{
    int32_t n = tqx_numel(src->size, src->ndims);
    if (n > 0) {
        memcpy(dst_data, src->data, (size_t)n * elem_size);
    }
}

#define TQX_ROWS(X) ((X)->ndims > 0 ? (X)->size[0] : 1)
#define TQX_COLS(X) ((X)->ndims > 1 ? (X)->size[1] : 1)

void tqx_copy(const tqxArray_real_T *src, tqxArray_real_T *dst)
{
    tqx_resize(dst, TQX_ROWS(src), TQX_COLS(src));
    copy_elements(src, dst->data, sizeof(real_T));
}

void tqx_copy(const tqxArray_int32_T *src, tqxArray_int32_T *dst)
{
    tqx_resize(dst, TQX_ROWS(src), TQX_COLS(src));
    copy_elements((const tqxArray_real_T *)(const void *)src, dst->data, sizeof(int32_t));
}

void tqx_copy(const tqxArray_int16_T *src, tqxArray_int16_T *dst)
{
    tqx_resize(dst, TQX_ROWS(src), TQX_COLS(src));
    copy_elements((const tqxArray_real_T *)(const void *)src, dst->data, sizeof(int16_t));
}

void tqx_copy(const tqxArray_boolean_T *src, tqxArray_boolean_T *dst)
{
    tqx_resize(dst, TQX_ROWS(src), TQX_COLS(src));
    copy_elements((const tqxArray_real_T *)(const void *)src, dst->data, sizeof(boolean_T));
}
