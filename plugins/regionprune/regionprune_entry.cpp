/* The regionprune deliverable: redundant rows removed. A and b are protected: the
 * algorithm works on them in place. */
#include "frame.h"
#include "regionprune.h"

#define REGIONPRUNE_INPUTS(IN)         \
    IN(PROTECTED_MATRIX, A, "A")       \
    IN(PROTECTED_COLUMN, b, "b")       \
    IN(SCALAR, removetol, "removetol") \
    IN(SCALAR, zerotol, "zerotol")     \
    IN(SCALAR, maxiter, "maxiter")     \
    IN(SCALAR, method, "method")
#define REGIONPRUNE_OUTPUTS(OUT) \
    OUT(MATRIX, A_reduced)       \
    OUT(COLUMN, b_reduced)       \
    OUT(COLUMN, kept_rows)
TQX_DEFINE_ENTRY(regionprune, REGIONPRUNE_INPUTS, REGIONPRUNE_OUTPUTS, TQX_NO_CHECK)
