/* rdivide: z = x ./ y for columns, z as long as x. */
#include "rdivide.h"

extern "C" void rdivide(const tqxArray_real_T *x, const tqxArray_real_T *y, tqxArray_real_T *z)
{
    int32_t n = x->size[0];
    int32_t i;
    tqx_resize(z, n, 1);
    for (i = 0; i < n; i++) {
        z->data[i] = x->data[i] / y->data[i];
    }
}
