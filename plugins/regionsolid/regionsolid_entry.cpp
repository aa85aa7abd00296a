/* The regionsolid deliverable: does a ball of the radius fit? x0 (may be empty) is
 * protected: the algorithm writes the interior point into it. */
#include "frame.h"
#include "regionsolid.h"

#define REGIONSOLID_INPUTS(IN)             \
    IN(MATRIX, A, "A")                     \
    IN(COLUMN, b, "b")                     \
    IN(SCALAR, radius, "radius")           \
    IN(PROTECTED_COLUMN, x0, "x0")         \
    IN(SCALAR, nnlstol, "nnlstol")         \
    IN(SCALAR, maxiterNNLS, "maxiterNNLS") \
    IN(SCALAR, maxiterBS, "maxiterBS")
#define REGIONSOLID_OUTPUTS(OUT)   \
    OUT(LOGICAL, full_dimensional) \
    OUT(COLUMN, x)
TQX_DEFINE_ENTRY(regionsolid, REGIONSOLID_INPUTS, REGIONSOLID_OUTPUTS, TQX_NO_CHECK)
