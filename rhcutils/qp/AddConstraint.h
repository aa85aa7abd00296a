/* AddConstraint: one row into the dual active-set solver's active list. */
#ifndef ADDCONSTRAINT_H
#define ADDCONSTRAINT_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Appends row e (1-based) to the ascending list active_list(1..n_active), swaps it down
 * until the list is ascending again, counts n_active up and sets the row's flag to 1. */
void AddConstraint(int16_t e, tqxArray_int16_T *active_flags, tqxArray_int16_T *active_list,
                   int16_t *n_active);
#ifdef __cplusplus
}
#endif
#endif
