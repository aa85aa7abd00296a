/* DropConstraint: one entry out of the dual active-set solver's active list. */
#ifndef DROPCONSTRAINT_H
#define DROPCONSTRAINT_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Removes position k (1-based) of the ascending list active_list(1..n_active): clears
 * the row's flag, shifts the later entries down, zeroes the freed last position and
 * counts n_active down. */
void DropConstraint(int16_t k, tqxArray_int16_T *active_flags, tqxArray_int16_T *active_list,
                    int16_t *n_active);
#ifdef __cplusplus
}
#endif
#endif
