/* regionshadow_settings: the fixed settings with which regionshadow runs regionvoid and
 * one_projection runs regionprune. */
#ifndef REGIONSHADOW_SETTINGS_H
#define REGIONSHADOW_SETTINGS_H

/* The emptiness pre-test (regionvoid). */
#define SHADOW_VOID_ZEROTOL 1e-6
#define SHADOW_VOID_MAXITER 1000.0
/* The pruning after each elimination that combines rows (regionprune on its
 * shifted-hyperplane road: any method other than 1). */
#define SHADOW_PRUNE_REMOVETOL 1e-4
#define SHADOW_PRUNE_ZEROTOL 1e-6
#define SHADOW_PRUNE_MAXITER 1000.0
#define SHADOW_PRUNE_METHOD 0.0

#endif
