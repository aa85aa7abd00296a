/* tq_round_int16: a double count as the solver's signed 16-bit integer. */
#ifndef TQ_ROUND_INT16_H
#define TQ_ROUND_INT16_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* v rounded to the nearest integer (halves away from zero), then its low 16 bits as a
 * signed value, without saturation: 32767 stays, 32768 becomes -32768, 65535 becomes -1,
 * 65536 becomes 0. NaN, an infinity or a rounded value outside the signed 32-bit range
 * gives 0. */
int16_t tq_round_int16(real_T v);
#ifdef __cplusplus
}
#endif
#endif
