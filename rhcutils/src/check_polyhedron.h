/* check_polyhedron: size checks of a polyhedron {x : A x <= b} and of a point for it. */
#ifndef CHECK_POLYHEDRON_H
#define CHECK_POLYHEDRON_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Raises RHC:computation:SizeMismatch naming "b" and "A" unless numel(b) equals the
 * row count of A. */
void check_polyhedron(const tqxArray_real_T *A, const tqxArray_real_T *b);
/* Raises RHC:computation:ColumnCountMismatch naming `name` and "A" unless the column x
 * is empty or has one entry per column of A. */
void check_point(const tqxArray_real_T *A, const tqxArray_real_T *x, const char *name);
#ifdef __cplusplus
}
#endif
#endif
