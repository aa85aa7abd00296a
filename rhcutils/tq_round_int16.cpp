/* tq_round_int16: round, then keep the low 16 bits as a signed integer. */
#include "tq_round_int16.h"

extern "C" int16_t tq_round_int16(real_T v)
{
    real_T rv = muDoubleScalarRound(v);
    if (!(rv >= -2147483648.0 && rv <= 2147483647.0)) {
        return 0;
    }
    return (int16_t)(uint16_t)(uint32_t)(int32_t)rv;
}
