/* sort_with_index: values of a vector sorted ascending in place, with the permutation. */
#include "sort_with_index.h"

#include <string.h>

#include "sortIdx.h"

extern "C" void sort_with_index(tqxArray_real_T *x, tqxArray_int32_T *idx)
{
    tqxArray_real_T *v = NULL;
    tqxArray_int32_T *perm = NULL;
    int32_t n = tqx_numel(x->size, x->ndims);
    int32_t old = tqx_numel(idx->size, idx->ndims);
    int32_t k;
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
    idx->size[0] = n;
    for (k = 1; k < idx->ndims; k++) {
        idx->size[k] = 1;
    }
    TQX_ENSURE(idx, old, int32_t);
    tqxInit_real_T(&v, 1, true);
    v->size[0] = n;
    TQX_ENSURE(v, 0, real_T);
    if (n > 0) {
        memcpy(v->data, x->data, sizeof(real_T) * (size_t)n);
    }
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
