/* line_slices: the length of one slice of a carved working block. */
#ifndef LINE_SLICES_H
#define LINE_SLICES_H
#include "tqxArray.h"

/* Doubles that hold count elements of elem_size bytes, rounded up to whole 64-byte
 * lines, so that every slice starts as aligned as the block itself, as a block of its
 * own would: BLAS kernels can add in another order on data of another alignment. */
static inline int64_t line_slice(int64_t count, int64_t elem_size)
{
    return (count * elem_size + 63) >> 6 << 3;
}
#endif
