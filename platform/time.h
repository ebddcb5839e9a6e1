#pragma once
// Millisecond timer, local date and sleeping.
#include "platform/types.h"

namespace platform {

int GetMillisecondTimer();            // ms from an arbitrary start
void GetLocalDateTime(DateRecord* record);
void SleepThread(int ms);

}  // namespace platform
