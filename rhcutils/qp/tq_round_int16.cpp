/* tq_round_int16: round, then keep the low 16 bits as a signed integer. */
#include "tq_round_int16.h"

#include "tqx_constants.h"

extern "C" int16_t tq_round_int16(real_T v)
{
    real_T rv = muDoubleScalarRound(v);
    if (!(rv >= -(real_T)TQX_MAX_INT32 - 1.0 && rv <= (real_T)TQX_MAX_INT32)) {
        return 0;
    }
    return (int16_t)(uint16_t)(uint32_t)(int32_t)rv;
}
