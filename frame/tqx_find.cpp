/* tqx_find: pos = the 1-based positions of the true entries of mask[0 .. n-1], ascending (a column). */
#include "tqxArray.h"

void tqx_find(const boolean_T *mask, int32_t n, tqxArray_int32_T *pos)
{
    int32_t i, c = 0;
    for (i = 0; i < n; i++) {
        if (mask[i]) {
            c++;
        }
    }
    tqx_resize(pos, c, 1);
    c = 0;
    for (i = 0; i < n; i++) {
        if (mask[i]) {
            pos->data[c++] = i + 1;
        }
    }
}
