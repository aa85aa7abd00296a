/* The regiondraw deliverable: the polygon of a 2-D polyhedron, drawn; its handle. */
#include "frame.h"
#include "regiondraw.h"

#define REGIONDRAW_INPUTS(IN)    \
    IN(MATRIX, A, "A")           \
    IN(COLUMN, b, "b")           \
    IN(ROW3, color, "color")     \
    IN(SCALAR, shaded, "shaded")
#define REGIONDRAW_OUTPUTS(OUT)      \
    OUT(RETURNED_HOST, patch_handle)
TQX_DEFINE_ENTRY(regiondraw, REGIONDRAW_INPUTS, REGIONDRAW_OUTPUTS, TQX_NO_CHECK)
