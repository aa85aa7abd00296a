/* The regionvoid deliverable: is the polyhedron empty? */
#include "frame.h"
#include "regionvoid.h"

// IN is itself a macro, chosen at each expansion, so one list can serve several purposes.
#define REGIONVOID_INPUTS(IN)      \
    IN(MATRIX, A, "A")             \
    IN(COLUMN, b, "b")             \
    IN(SCALAR, zerotol, "zerotol") \
    IN(SCALAR, maxiter, "maxiter")
#define REGIONVOID_OUTPUTS(OUT)     \
    OUT(RETURNED_LOGICAL, is_empty)
// Both lists go in by bare name, unexpanded until the entry macro applies them.
TQX_DEFINE_ENTRY(regionvoid, REGIONVOID_INPUTS, REGIONVOID_OUTPUTS, TQX_NO_CHECK)
