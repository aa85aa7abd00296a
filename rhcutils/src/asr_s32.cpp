/* asr_s32: arithmetic right shift of an int32 by s modulo 32, ones shifted in when a < 0. */
#include "asr_s32.h"

extern "C" int32_t asr_s32(int32_t a, uint32_t s)
{
    uint32_t count = s & 31u;
    if (a >= 0) {
        return (int32_t)((uint32_t)a >> count);
    }
    return (int32_t)~(~(uint32_t)a >> count);
}
