/* sort_with_index: values of a vector sorted ascending in place, with the permutation. */
#include "sort_with_index.h"

#include <string.h>

#include "sortIdx.h"

extern "C" void sort_with_index(tqxArray_real_T *x, tqxArray_int32_T *idx)
{
    tqxArray_real_T *v;
    tqxArray_int32_T *perm;
    int32_t n = tqx_numel(x->size, x->ndims);
    TQX_WORK(&v, 1, &perm, 1);
    tqx_resize(idx, n, 1);
    tqx_copy(x, v);
    sortIdx(v, perm);
    if (n > 0) {
        memcpy(x->data, v->data, sizeof(real_T) * (size_t)n);
        memcpy(idx->data, perm->data, sizeof(int32_t) * (size_t)n);
    }
}
