/* tqx_view: a record of zero extents over a slice of a block another record owns: it borrows capacity elements at data and has nothing to free. */
#include "tqxArray.h"

void tqx_view(tqxArray_real_T *V, int32_t *size, int32_t ndims, real_T *data, int32_t capacity)
{
    int32_t k;
    V->data = data;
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
