/* closedsim_check: the entry's checks of closedsim's 78 inputs against each other. */
#ifndef CLOSEDSIM_CHECK_H
#define CLOSEDSIM_CHECK_H
#include "closedsim_inputs.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Raises an error under "RHC:computation:" naming the input (or inputs) at fault
 * unless closedsim can run on these inputs without reading or writing outside an
 * array: the counts are whole numbers (nv at least 1), Tf is finite, above -1 and
 * below 2^31, the outputs fit the dynamic array, every size relation between the
 * model, offset and signal inputs holds, each signal with rows has a column, the
 * myindex entries pick plant outputs, nxQP <= nx; in quadratic-program mode the gains,
 * Hinv, Linv, Ac and the constraint right-side data fit degrees, p is at least 1 and
 * the 16-bit counts of the solver do not wrap, maxiter rounds to 1 .. 32767 and
 * Linv'*Linv matches Hinv; in explicit mode the law's data fit nr, np and nu. The fixed
 * data that a mode reads (models, estimator gains, the quadratic program's and the law's
 * data) must be finite, but for infinities in Mlim and the unbounded side of thmin
 * (-Inf) and thmax (+Inf). The data of the mode not in use are not looked at. Same inputs, same
 * order as closedsim; the outputs are not looked at. */
void closedsim_check(CLOSEDSIM_PARAMS);
#ifdef __cplusplus
}
#endif
#endif
