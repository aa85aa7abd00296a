/* closedsim: a receding-horizon controller simulated in closed loop with a linear plant. */
#ifndef CLOSEDSIM_H
#define CLOSEDSIM_H
#include "closedsim_inputs.h"
#ifdef __cplusplus
extern "C" {
#endif
/* Runs trunc(Tf) steps. Each step records the plant and controller states, reads the
 * step's column of every signal (the last column once a signal runs out), computes
 * the plant outputs, runs the estimator, chooses the move (open loop: mv_signal; else
 * the explicit law when isexplicit, otherwise the quadratic program), records it with
 * its status (and region), advances the controller and the plant models, and, with
 * simBar, reports progress through "waitbar" (at most twice a run). Inputs are only
 * read; the six outputs are sized R-by-trunc(nu), R-by-trunc(ny), R-by-trunc(nxp),
 * R-by-trunc(nx), R and R (R = trunc(Tf)) and filled. Nothing is verified here: the
 * sizes must agree as closedsim_check requires, which the entry runs first. The
 * parameters are the inputs of closedsim_inputs.h in order, then the six outputs. */
void closedsim(CLOSEDSIM_PARAMS);
#ifdef __cplusplus
}
#endif
#endif
