/* fill_column: a column record of a given length with every entry one value. */
#ifndef FILL_COLUMN_H
#define FILL_COLUMN_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* X (one extent) becomes a column of len entries, all v. */
void fill_column(tqxArray_real_T *X, int32_t len, real_T v);
#ifdef __cplusplus
}
#endif
#endif
