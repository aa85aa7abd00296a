/* mldivide_two_rows: A\(b1; b2) for a two-row A, through mldivide. */
#include "mldivide_two_rows.h"

#include "mldivide.h"

extern "C" void mldivide_two_rows(const tqxArray_real_T *A, real_T b1, real_T b2,
                                  tqxArray_real_T *Y)
{
    /* The pair is wrapped in a borrowed record on the stack; mldivide only reads it. */
    real_T pair[2] = {b1, b2};
    int32_t extent = 2;
    tqxArray_real_T B = {pair, &extent, 2, 1, false};
    mldivide(A, &B, Y);
}
