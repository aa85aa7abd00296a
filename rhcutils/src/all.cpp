/* all: true when no element of a logical column is false. */
#include "all.h"

extern "C" boolean_T all(const tqxArray_boolean_T *x)
{
    int32_t i;
    for (i = 0; i < x->size[0]; i++) {
        if (!x->data[i]) {
            return false;
        }
    }
    return true;
}
