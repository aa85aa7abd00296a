/* Constants shared by the frame and the algorithms: machine epsilon, the dynamic
 * array's element limit, and the fixed settings with which one algorithm runs another. */
#ifndef TQX_CONSTANTS_H
#define TQX_CONSTANTS_H

/* eps: the spacing of doubles at 1, 2^-52. */
#define TQX_EPS 2.220446049250313E-16

/* The most elements a grown block may need: 2^30, so that doubling a signed 32-bit
 * capacity cannot overflow. */
#define TQX_MAX_ELEMENTS 1073741824LL

/* The largest signed 32-bit integer, 2^31 - 1. */
#define TQX_MAX_INT32 2147483647

/* regionshadow's emptiness pre-test (regionvoid). */
#define SHADOW_VOID_ZEROTOL 1e-6
#define SHADOW_VOID_MAXITER 1000.0
/* regionshadow's pruning after each elimination that combines rows (regionprune on its
 * shifted-hyperplane road: any method other than 1). */
#define SHADOW_PRUNE_REMOVETOL 1e-4
#define SHADOW_PRUNE_ZEROTOL 1e-6
#define SHADOW_PRUNE_MAXITER 1000.0
#define SHADOW_PRUNE_METHOD 0.0

#endif
