/* The posfit deliverable: non-negative least squares. */
#include "frame.h"
#include "posfit.h"

// Lists the inputs and outputs, each with its kind, from which TQX_DEFINE_ENTRY defines the posfit
// entry; TQX_NO_CHECK fills the check argument.
#define POSFIT_INPUTS(IN)          \
    IN(MATRIX, A, "A")             \
    IN(COLUMN, b, "b")             \
    IN(SCALAR, maxiter, "maxiter") \
    IN(SCALAR, nnlstol, "nnlstol")
#define POSFIT_OUTPUTS(OUT) \
    OUT(COLUMN, x)          \
    OUT(COLUMN, w)          \
    OUT(DOUBLE, iter)
TQX_DEFINE_ENTRY(posfit, POSFIT_INPUTS, POSFIT_OUTPUTS, TQX_NO_CHECK)
