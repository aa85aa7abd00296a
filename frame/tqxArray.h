/* tqxArray: the dense column-major array record of every plug-in, and the plug-in's
 * one global root state. A record either borrows its block (owns_data false) or owns
 * it; every block comes from the host's allocator. */
#ifndef TQXARRAY_H
#define TQXARRAY_H

#include "tessel_rt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef double real_T;
typedef bool boolean_T;

typedef struct tqxArray_real_T {
    real_T *data;
    int32_t *size;
    int32_t capacity;
    int32_t ndims;
    boolean_T owns_data;
} tqxArray_real_T;

typedef struct tqxArray_int32_T {
    int32_t *data;
    int32_t *size;
    int32_t capacity;
    int32_t ndims;
    boolean_T owns_data;
} tqxArray_int32_T;

typedef struct tqxArray_boolean_T {
    boolean_T *data;
    int32_t *size;
    int32_t capacity;
    int32_t ndims;
    boolean_T owns_data;
} tqxArray_boolean_T;

typedef struct tqxArray_int16_T {
    int16_t *data;
    int32_t *size;
    int32_t capacity;
    int32_t ndims;
    boolean_T owns_data;
} tqxArray_int16_T;

typedef struct tqxArray_ptrdiff_t {
    ptrdiff_t *data;
    int32_t *size;
    int32_t capacity;
    int32_t ndims;
    boolean_T owns_data;
} tqxArray_ptrdiff_t;

/* The plug-in's root run-time state; created at the start of every call. */
extern void *root_tls;

/* Makes an empty record with ndims zero extents and no data; with push, registers it
 * on the host's heap-reference stack so that a raised error frees it. The other
 * element types call this same routine through a cast of the record pointer. */
void tqxInit_real_T(tqxArray_real_T **pp, int32_t ndims, boolean_T push);
/* Frees the data (when owned), the extents and the record; clears *pp. */
void tqxFree_real_T(tqxArray_real_T **pp);
/* After the caller has written new extents: grows the block to hold their product.
 * Capacity starts at max(capacity, 16) and doubles; old_numel elements are copied. */
void tqxEnsureCapacity(tqxArray_real_T *X, int32_t old_numel, int32_t elem_size);
/* The same growth for a caller that writes every element of the new extents next:
 * the new block is not zero-filled (the old elements are still copied). */
void tqxEnsureCapacityNoFill(tqxArray_real_T *X, int32_t old_numel, int32_t elem_size);

/* Element count: the product of the extents. */
int32_t tqx_numel(const int32_t *size, int32_t ndims);

#ifdef __cplusplus
}
#endif

/* Making and freeing a record of any element type: the one spelling. TQX_INIT
 * registers the record on the host's heap-reference stack (every caller does);
 * TQX_FREE frees it and clears the pointer. */
#define TQX_INIT(pp, nd) tqxInit_real_T((tqxArray_real_T **)(void *)(pp), (nd), true)
#define TQX_FREE(pp) tqxFree_real_T((tqxArray_real_T **)(void *)(pp))

#ifdef __cplusplus
/* The small array routines, one per file in frame/ (tqx_NAME.cpp), each for the element
 * types named here. Every routine that produces an array writes its extents first,
 * grows it through tqxEnsureCapacity, then writes every element of the new extent. */

/* X gets the extents rows-by-cols (a one-extent record gets rows*cols) and a block that
 * holds them; elements keep their linear positions, new ones are zero when the block
 * grew; a smaller extent never reallocates. The one way to resize a record. */
void tqx_resize(tqxArray_real_T *X, int32_t rows, int32_t cols);
void tqx_resize(tqxArray_int32_T *X, int32_t rows, int32_t cols);
void tqx_resize(tqxArray_int16_T *X, int32_t rows, int32_t cols);
void tqx_resize(tqxArray_boolean_T *X, int32_t rows, int32_t cols);
/* tqx_resize for a caller that writes every element of the new extents next: a grown
 * block is not zero-filled (the old elements are still copied). */
void tqx_resize_nofill(tqxArray_real_T *X, int32_t rows, int32_t cols);
void tqx_resize_nofill(tqxArray_int32_T *X, int32_t rows, int32_t cols);

/* Makes *V a record of ndims zero extents, kept in the caller's size array, that
 * borrows capacity elements at data (owns_data false): a slice of a block another
 * record owns, with nothing to free. Resizing it within capacity never allocates. */
void tqx_view(tqxArray_real_T *V, int32_t *size, int32_t ndims, real_T *data, int32_t capacity);

/* dst = src: src's extents (rows*cols for a one-extent dst) and elements. */
void tqx_copy(const tqxArray_real_T *src, tqxArray_real_T *dst);

/* x[0 .. n-1] = v (txGetNaN() for the NaN fill after a LAPACK error). */
void tqx_fill(real_T *x, int32_t n, real_T v);
void tqx_fill(int32_t *x, int32_t n, int32_t v);
void tqx_fill(int16_t *x, int32_t n, int16_t v);
void tqx_fill(boolean_T *x, int32_t n, boolean_T v);

/* T = A' (A m-by-n, T n-by-m); T must not be A. */
void tqx_transpose(const tqxArray_real_T *A, tqxArray_real_T *T);
/* D = A(rows(1..nrows), :) with 1-based rows; for a column A, D = A(rows). */
void tqx_take_rows(const tqxArray_real_T *A, const int32_t *rows, int32_t nrows, tqxArray_real_T *D);
/* D = A(:, cols(1..ncols)) with 1-based columns. */
void tqx_take_columns(const tqxArray_real_T *A, const int32_t *cols, int32_t ncols, tqxArray_real_T *D);
/* pos = the 1-based positions of the true entries of mask[0 .. n-1], ascending. */
void tqx_find(const boolean_T *mask, int32_t n, tqxArray_int32_T *pos);
/* A count given as a double, as int32: truncated; NaN and below 1 give 0, 2^31-1 or
 * more gives 2^31-1 (which tqxEnsureCapacity refuses). */
int32_t tqx_count(real_T c);

#include "tqx_work.h"
#endif

#endif
