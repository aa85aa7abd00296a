/* tqx_view: a record of zero extents over a slice of a block another record owns: it borrows capacity elements at data and has nothing to free. */
#include "tqxArray.h"

/* One implementation for every element type: the records share one layout. */
static inline void view_record(tqxArray_real_T *V, int32_t *size, int32_t ndims, void *data, int32_t capacity)
{
    int32_t k;
    V->data = (real_T *)data;
    V->size = size;
    V->capacity = capacity;
    V->ndims = ndims;
    V->owns_data = false;
    /* One or two extents spelled out, the rest last: the common view needs no call. */
    if (ndims > 0) {
        size[0] = 0;
    }
    if (ndims > 1) {
        size[1] = 0;
    }
    for (k = 2; k < ndims; k++) {
        size[k] = 0;
    }
}

void tqx_view(tqxArray_real_T *V, int32_t *size, int32_t ndims, real_T *data, int32_t capacity)
{
    view_record(V, size, ndims, data, capacity);
}

void tqx_view(tqxArray_int32_T *V, int32_t *size, int32_t ndims, int32_t *data, int32_t capacity)
{
    view_record((tqxArray_real_T *)(void *)V, size, ndims, data, capacity);
}

void tqx_view(tqxArray_boolean_T *V, int32_t *size, int32_t ndims, boolean_T *data, int32_t capacity)
{
    view_record((tqxArray_real_T *)(void *)V, size, ndims, data, capacity);
}
