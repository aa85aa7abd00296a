/* DropConstraint: one entry out of the solver's ascending active list. */
#include "DropConstraint.h"

extern "C" void DropConstraint(int16_t k, tqxArray_int16_T *active_flags,
                               tqxArray_int16_T *active_list, int16_t *n_active)
{
    int32_t j;
    active_flags->data[active_list->data[k - 1] - 1] = 0;
    for (j = k; j < *n_active; j++) {
        active_list->data[j - 1] = active_list->data[j];
    }
    active_list->data[*n_active - 1] = 0;
    *n_active = (int16_t)(*n_active - 1);
}
