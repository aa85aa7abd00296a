/* Constants shared by the frame and the algorithms: machine epsilon, the dynamic
 * array's element limit and the largest signed 32-bit integer. */
#ifndef TQX_CONSTANTS_H
#define TQX_CONSTANTS_H

/* eps: the spacing of doubles at 1, 2^-52. */
#define TQX_EPS 2.220446049250313E-16

/* The most elements a grown block may need: 2^30, so that doubling a signed 32-bit
 * capacity cannot overflow. */
#define TQX_MAX_ELEMENTS 1073741824LL

/* The largest signed 32-bit integer, 2^31 - 1. */
#define TQX_MAX_INT32 2147483647

#endif
