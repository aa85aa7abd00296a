/* sort_with_index: values of a vector sorted ascending in place, with the permutation. */
#include "sort_with_index.h"

#include <string.h>

#include "sortIdx.h"

extern "C" void sort_with_index(tqxArray_real_T *x, tqxArray_int32_T *idx)
{
    tqxArray_real_T *v = NULL;
    tqxArray_int32_T *perm = NULL;
    int32_t n = tqx_numel(x->size, x->ndims);
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    tqx_resize(idx, n, 1);
    TQX_INIT(&v, 1);
    tqx_copy(x, v);
    TQX_INIT(&perm, 1);
    sortIdx(v, perm);
    if (n > 0) {
        memcpy(x->data, v->data, sizeof(real_T) * (size_t)n);
        memcpy(idx->data, perm->data, sizeof(int32_t) * (size_t)n);
    }
    TQX_FREE(&perm);
    TQX_FREE(&v);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
