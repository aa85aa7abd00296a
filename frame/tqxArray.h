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

/* Typed wrappers over the one implementation. */
#define TQX_INIT(pp, nd) tqxInit_real_T((tqxArray_real_T **)(void *)(pp), (nd), true)
#define TQX_FREE(pp) tqxFree_real_T((tqxArray_real_T **)(void *)(pp))
#define TQX_ENSURE(X, old, T) tqxEnsureCapacity((tqxArray_real_T *)(void *)(X), (old), (int32_t)sizeof(T))
#define TQX_ENSURE_NOFILL(X, old, T) \
    tqxEnsureCapacityNoFill((tqxArray_real_T *)(void *)(X), (old), (int32_t)sizeof(T))

/* Sets the extents of a double record (rows, and cols when it has two extents; a
 * one-extent record gets rows * cols) and grows its block to hold them. Elements keep
 * their linear positions; new positions are zero when the block grew. */
void tqx_resize(tqxArray_real_T *X, int32_t rows, int32_t cols);

/* tqx_resize for a caller that writes every element next: a grown block is not
 * zero-filled. */
void tqx_resize_nofill(tqxArray_real_T *X, int32_t rows, int32_t cols);

/* Makes *view a record of ndims zero extents, kept in the caller's size array, that
 * borrows capacity elements at data (owns_data false): a slice of a block another
 * record owns, with nothing to free. Resizing it within capacity never allocates. */
void tqx_view(void *view, int32_t *size, int32_t ndims, void *data, int32_t capacity);

/* Element count: the product of the extents. */
int32_t tqx_numel(const int32_t *size, int32_t ndims);

#ifdef __cplusplus
}
#endif
#endif
