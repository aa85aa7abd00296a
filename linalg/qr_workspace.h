/* qr_workspace: the LAPACK workspace of the QR road of mldivide. */
#ifndef TQ_QR_WORKSPACE_H
#define TQ_QR_WORKSPACE_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* The number of doubles (at least 1) that dgeqp3 of an m-by-n matrix and dormqr
 * applying its Q' to one column need with the block sizes LAPACK prefers; LAPACK is
 * asked here, once. The block sizes do not grow as the matrix shrinks, so a workspace
 * of this length serves every QR solve of m rows and at most n columns, and those
 * solves give the bits they give with a workspace sized for their own shape. */
int32_t qr_workspace(int32_t m, int32_t n);
#ifdef __cplusplus
}
#endif
#endif
