/* tqx_fill: x[0 .. n-1] = v; nothing for n <= 0. */
#include "tqxArray.h"

#include <string.h>

void tqx_fill(real_T *x, int32_t n, real_T v)
{
    int32_t i;
    for (i = 0; i < n; i++) {
        x[i] = v;
    }
}

/* The integer and boolean fills: v's bytes into each of the n places. */
static void fill_elements(void *x, int32_t n, const void *v, size_t elem_size)
{
    int32_t i;
    for (i = 0; i < n; i++) {
        memcpy((char *)x + (size_t)i * elem_size, v, elem_size);
    }
}

void tqx_fill(int32_t *x, int32_t n, int32_t v)
{
    fill_elements(x, n, &v, sizeof v);
}

void tqx_fill(int16_t *x, int32_t n, int16_t v)
{
    fill_elements(x, n, &v, sizeof v);
}

void tqx_fill(boolean_T *x, int32_t n, boolean_T v)
{
    fill_elements(x, n, &v, sizeof v);
}
