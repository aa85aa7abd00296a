/* sort: values of a vector sorted ascending in place (stable, NaN last); the
 * permutation that sort_with_index also gives is dropped. */
#include "sort.h"

#include "sort_with_index.h"

extern "C" void sort(tqxArray_real_T *x)
{
    tqxArray_int32_T *perm;
    TQX_WORK(&perm, 1);
    sort_with_index(x, perm);
}
