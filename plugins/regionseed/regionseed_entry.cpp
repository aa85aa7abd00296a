/* The regionseed deliverable: a point of the polyhedron. */
#include "frame.h"
#include "regionseed.h"

#define REGIONSEED_INPUTS(IN)      \
    IN(MATRIX, A, "A")             \
    IN(COLUMN, b, "b")             \
    IN(SCALAR, nnlstol, "nnlstol") \
    IN(SCALAR, maxiter, "maxiter")
#define REGIONSEED_OUTPUTS(OUT) \
    OUT(COLUMN, x)
TQX_DEFINE_ENTRY(regionseed, REGIONSEED_INPUTS, REGIONSEED_OUTPUTS, TQX_NO_CHECK)
