/* rhc_status: step statuses that closedsim's controllers report besides those of the
 * solver and of the law's region search. */
#ifndef RHC_STATUS_H
#define RHC_STATUS_H

/* The step's data or its move are not finite (NaN or infinite linear term, right side
 * or solution; a NaN or infinite parameter vector, or law value, of the explicit law):
 * the move is held. */
#define RHC_STATUS_NONFINITE -3.0
/* The explicit law has no region to apply (no regions, or every region violated
 * without bound): the move is held. */
#define RHC_STATUS_NO_REGION -2.0

#endif
