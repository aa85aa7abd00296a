/* DropConstraint and AddConstraint: the active list of the dual active-set solver. */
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
/* Appends row e (1-based) to the list, swaps it down until the list is ascending again,
 * counts n_active up and sets the row's flag to 1. */
void AddConstraint(int16_t e, tqxArray_int16_T *active_flags, tqxArray_int16_T *active_list,
                   int16_t *n_active);
#ifdef __cplusplus
}
#endif
#endif
