/* check_size: the one size check between two inputs of an algorithm. */
#ifndef CHECK_SIZE_H
#define CHECK_SIZE_H

#include "tqxArray.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Raises RHC:computation:SizeMismatch, naming both, unless the count n of the input
 * called name equals the count expected from the input called other. */
void check_size(const char *name, int32_t n, const char *other, int32_t expected);

#ifdef __cplusplus
}
#endif
#endif
