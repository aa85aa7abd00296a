/* tqx_copy: dst gets the extents of src (rows-by-cols, or rows*cols for a one-extent dst) and a copy of its elements; src is not changed. */
#include "tqxArray.h"

#include <string.h>

void tqx_copy(const tqxArray_real_T *src, tqxArray_real_T *dst)
{
    int32_t rows = src->ndims > 0 ? src->size[0] : 1;
    int32_t cols = src->ndims > 1 ? src->size[1] : 1;
    int32_t n = tqx_numel(src->size, src->ndims);
    tqx_resize_nofill(dst, rows, cols);
    if (n > 0) {
        memcpy(dst->data, src->data, (size_t)n * sizeof(real_T));
    }
}
