/* The closedsim deliverable: 78 inputs (model matrices, offsets, signals, controller
 * data, flags) -> the trajectories of the moves, plant outputs, plant and controller
 * states, the status and the region of every step. The inputs are checked against each
 * other before the simulation runs. */
#include "frame.h"
#include "closedsim.h"
#include "closedsim_check.h"
#include "closedsim_inputs.h"

TQX_DEFINE_ENTRY(closedsim, CLOSEDSIM_INPUTS, CLOSEDSIM_OUTPUTS, closedsim_check)
