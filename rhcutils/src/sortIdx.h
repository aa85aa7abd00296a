/* sortIdx, merge, merge_block: stable ascending merge sort of a double vector with
 * its 1-based permutation, NaN values last in their input order. */
#ifndef SORTIDX_H
#define SORTIDX_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Sorts the numel(x) values of the vector x in place (whole bit patterns move, so
 * NaN payloads and the order of -0.0 and +0.0 are kept). idx is resized to one extent
 * of numel(x) entries: idx(k) = input position of the k-th sorted value. */
void sortIdx(tqxArray_real_T *x, tqxArray_int32_T *idx);
/* Merges the two adjacent ascending runs x[offset .. offset+np-1] and
 * x[offset+np .. offset+np+nq-1] into one, moving idx along; the left run wins ties.
 * iwork and xwork are scratch of at least np + nq entries. */
void merge(tqxArray_int32_T *idx, tqxArray_real_T *x, int32_t offset, int32_t np, int32_t nq,
           tqxArray_int32_T *iwork, tqxArray_real_T *xwork);
/* Merges the n entries from offset on, made of ascending runs of 2^preSortLevel
 * entries (the last possibly shorter), into one ascending run. */
void merge_block(tqxArray_int32_T *idx, tqxArray_real_T *x, int32_t offset, int32_t n,
                 int32_t preSortLevel, tqxArray_int32_T *iwork, tqxArray_real_T *xwork);
#ifdef __cplusplus
}
#endif
#endif
