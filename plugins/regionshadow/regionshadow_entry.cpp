/* The regionshadow deliverable: projection. I is protected: the algorithm makes it
 * unique and shifts it in place. */
#include "frame.h"
#include "regionshadow.h"

#define REGIONSHADOW_INPUTS(IN)  \
    IN(MATRIX, A, "A")           \
    IN(COLUMN, b, "b")           \
    IN(PROTECTED_COLUMN, I, "I")
#define REGIONSHADOW_OUTPUTS(OUT) \
    OUT(MATRIX, A_proj)           \
    OUT(COLUMN, b_proj)           \
    OUT(DOUBLE, is_empty)
TQX_DEFINE_ENTRY(regionshadow, REGIONSHADOW_INPUTS, REGIONSHADOW_OUTPUTS, TQX_NO_CHECK)
