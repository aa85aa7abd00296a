/* tqxInit_real_T, tqxFree_real_T, tqxEnsureCapacity: the life of a tqxArray. */
#include "tqxArray.h"

#include <string.h>

#include "tqx_constants.h"

void *root_tls = NULL;

extern "C" void tqxFree_real_T(tqxArray_real_T **pp)
{
    if (*pp == NULL) {
        return;
    }
    if ((*pp)->data != NULL && (*pp)->owns_data) {
        tqrtFreeTsx((*pp)->data);
    }
    tqrtFreeTsx((*pp)->size);
    tqrtFreeTsx(*pp);
    *pp = NULL;
}

static void tqx_free_destructor(void *address)
{
    tqxFree_real_T((tqxArray_real_T **)address);
}

extern "C" void tqxInit_real_T(tqxArray_real_T **pp, int32_t ndims, boolean_T push)
{
    int32_t k;
    tqxArray_real_T *X = (tqxArray_real_T *)tqrtMallocTsx(sizeof(tqxArray_real_T));
    /* Every field is set before the record is registered or the extents are
     * allocated, so a destructor run by a failing allocation reads a sound record. */
    X->data = NULL;
    X->size = NULL;
    X->capacity = 0;
    X->ndims = ndims;
    X->owns_data = true;
    *pp = X;
    if (push) {
        tqrtPushHeapReferenceStackKv1(root_tls, (void *)pp, &tqx_free_destructor);
    }
    X->size = (int32_t *)tqrtMallocTsx(sizeof(int32_t) * (size_t)(ndims > 0 ? ndims : 1));
    for (k = 0; k < ndims; k++) {
        X->size[k] = 0;
    }
}

extern "C" int32_t tqx_numel(const int32_t *size, int32_t ndims)
{
    int32_t k;
    int32_t n = 1;
    for (k = 0; k < ndims; k++) {
        n *= size[k];
    }
    return n;
}

/* Out-of-memory through the host: a request the allocator cannot be asked for. */
static void tqx_too_large(void)
{
    tqrtErrMsgIdAndTxt(root_tls, "TQRT:runTime:OutOfMemory", 0);
}

/* The growth of tqxEnsureCapacity; fill tells whether the new block is zero-filled. */
static void ensure_capacity(tqxArray_real_T *X, int32_t old_numel, int32_t elem_size, boolean_T fill)
{
    int64_t need = 1;
    int64_t cap;
    int32_t k;
    void *blk;
    /* The common case first: one or two non-negative extents that already fit. */
    if (X->ndims == 1 && X->size[0] >= 0 && X->size[0] <= X->capacity) {
        return;
    }
    if (X->ndims == 2 && (X->size[0] | X->size[1]) >= 0 &&
        (int64_t)X->size[0] * X->size[1] <= X->capacity) {
        return;
    }
    for (k = 0; k < X->ndims; k++) {
        if (X->size[k] < 0) {
            tqx_too_large();
        }
        need *= X->size[k];
        if (need > TQX_MAX_ELEMENTS) {
            tqx_too_large();
        }
    }
    if (need <= X->capacity) {
        return;
    }
    cap = X->capacity > 16 ? X->capacity : 16;
    while (cap < need) {
        cap *= 2;
    }
    blk = fill ? tqrtCallocTsx((size_t)cap, (size_t)elem_size) : tqrtMallocTsx((size_t)cap * (size_t)elem_size);
    if (X->data != NULL) {
        /* Never copy past the old block, whatever the caller says it held. */
        if (old_numel > X->capacity) {
            old_numel = X->capacity;
        }
        if (old_numel > 0) {
            memcpy(blk, X->data, (size_t)old_numel * (size_t)elem_size);
        }
        if (X->owns_data) {
            tqrtFreeTsx(X->data);
        }
    }
    X->data = (real_T *)blk;
    X->capacity = (int32_t)cap;
    X->owns_data = true;
}

extern "C" void tqxEnsureCapacity(tqxArray_real_T *X, int32_t old_numel, int32_t elem_size)
{
    ensure_capacity(X, old_numel, elem_size, true);
}

extern "C" void tqxEnsureCapacityNoFill(tqxArray_real_T *X, int32_t old_numel, int32_t elem_size)
{
    ensure_capacity(X, old_numel, elem_size, false);
}
