/* The mixfit deliverable: least squares with a non-negative and a free block. */
#include "frame.h"
#include "mixfit.h"

#define MIXFIT_INPUTS(IN)          \
    IN(MATRIX, A, "A")             \
    IN(MATRIX, B, "B")             \
    IN(COLUMN, c, "c")             \
    IN(SCALAR, maxiter, "maxiter") \
    IN(SCALAR, nnlstol, "nnlstol")
#define MIXFIT_OUTPUTS(OUT) \
    OUT(COLUMN, x)          \
    OUT(COLUMN, y)          \
    OUT(DOUBLE, iter)
TQX_DEFINE_ENTRY(mixfit, MIXFIT_INPUTS, MIXFIT_OUTPUTS, TQX_NO_CHECK)
