/* regiondraw: draws the 2-D polyhedron {x : A x <= b} as a polygon in the host's figure. */
#ifndef REGIONDRAW_H
#define REGIONDRAW_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* A: n-by-2 matrix, b: column of at least n entries, color: three doubles, shaded: 0
 * for an outline, else the face and edge transparency. Orders the rows by the angle of
 * their normals, intersects cyclically consecutive rows for the vertices, draws them
 * with the host's "patch" and sets the display properties with "set". Returns the
 * handle "patch" gave. Raises (does not return) when A has no rows, when A has not
 * exactly two columns, when b is too short, and when two consecutive rows are
 * numerically parallel. */
tsxArray *regiondraw(tqxArray_real_T *A, tqxArray_real_T *b, const real_T *color, real_T shaded);

/* Raises the error identifier (a host char row) with text through the host's "error";
 * consumes both and does not return. */
void c_error(tsxArray *identifier, tsxArray *text, const call_site *site);

/* Raise the no-rows and not-two-columns errors with the catalogue text the caller
 * fetched; they do not return. */
void raise_draw_error2(tsxArray *text);
void raise_draw_error3(tsxArray *text);

#ifdef __cplusplus
}
#endif
#endif
