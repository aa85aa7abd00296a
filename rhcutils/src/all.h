/* all: true when no element of a logical column is false. */
#ifndef TQ_ALL_H
#define TQ_ALL_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Examines x's first extent in order; true for an empty x. */
boolean_T all(const tqxArray_boolean_T *x);
#ifdef __cplusplus
}
#endif
#endif
