/* sort: values of a vector sorted ascending in place by sortIdx; permutation dropped. */
#include "sort.h"

#include <string.h>

#include "sortIdx.h"

extern "C" void sort(tqxArray_real_T *x)
{
    tqxArray_real_T *v = NULL;
    tqxArray_int32_T *perm = NULL;
    int32_t n = tqx_numel(x->size, x->ndims);
    tqrtHeapReferenceStackEnterFcnKv1(root_tls);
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
    }
    TQX_FREE(&perm);
    TQX_FREE(&v);
    tqrtHeapReferenceStackLeaveFcnKv1(root_tls);
}
