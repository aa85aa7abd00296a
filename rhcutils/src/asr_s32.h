/* asr_s32: arithmetic right shift of a signed 32-bit integer. */
#ifndef ASR_S32_H
#define ASR_S32_H
#include "tqxArray.h"
#ifdef __cplusplus
extern "C" {
#endif
/* a shifted right by s modulo 32 with the sign bit shifted in: floor(a / 2^(s mod 32)). */
int32_t asr_s32(int32_t a, uint32_t s);
#ifdef __cplusplus
}
#endif
#endif
