/* AddConstraint: one row into the solver's active list, kept ascending. */
#include "AddConstraint.h"

// The caller provides a free position after n_active, as nothing is resized here.
extern "C" void AddConstraint(int16_t e, tqxArray_int16_T *active_flags,
                              tqxArray_int16_T *active_list, int16_t *n_active)
{
    int32_t j;
    int16_t t;
    *n_active = (int16_t)(*n_active + 1);
    j = *n_active - 1;
    active_list->data[j] = e;
    // With 2, 5, 9 listed and e = 4, the new entry passes 9 and 5, then stops after 2.
    while (j > 0 && active_list->data[j] <= active_list->data[j - 1]) {
        t = active_list->data[j];
        active_list->data[j] = active_list->data[j - 1];
        active_list->data[j - 1] = t;
        j--;
    }
    active_flags->data[e - 1] = 1;
}
