/* rhc_status: every status value that the solver, the factorisation, the explicit law
 * and closedsim's controllers report, each named once. closedsim's status_seq holds
 * them as doubles. */
#ifndef RHC_STATUS_H
#define RHC_STATUS_H

/* The quadratic program (qpkwik, rhc_solveQP). */
/* Solved: the base to which the iterations are added (1 + iterations); the
 * unconstrained move -Hinv*f also reports it, with no iterations. */
#define RHC_QP_SOLVED 1.0
/* The iteration limit was reached before the solver finished: the move is held. */
#define RHC_QP_AT_LIMIT 0.0
/* No point meets the constraints (no step can be taken, or a right side of +Inf). */
#define RHC_QP_INFEASIBLE -1.0
/* The active constraints' normals are numerically dependent (KWIKfactor's failure). */
#define RHC_QP_DEPENDENT -2.0

/* KWIKfactor: the active set was factorised (its failure is RHC_QP_DEPENDENT). */
#define RHC_FACTOR_OK 1.0

/* The explicit law (rhcblock_pwa_evaluate). */
/* A region holds the parameter vector; its law is applied. */
#define RHC_PWA_IN_REGION 1.0
/* The parameter vector lies outside [thmin, thmax]: the move is held. */
#define RHC_PWA_OUTSIDE_BOX 0.0
/* No region holds it; the least violated region's law is applied. */
#define RHC_PWA_NEAREST_REGION -1.0
/* No region to apply (no regions, or every region violated without bound): the move
 * is held. */
#define RHC_PWA_NO_REGION -2.0

/* Either controller: the step's data or its move are not finite (NaN or infinite
 * linear term, right side or solution; a NaN or infinite parameter vector, or law
 * value, of the explicit law): the move is held. */
#define RHC_STATUS_NONFINITE -3.0

/* Open loop: the moves are read from mv_signal, at every step. */
#define RHC_OPEN_LOOP 1.0

#endif
