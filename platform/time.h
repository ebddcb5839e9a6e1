#pragma once
// Millisecond timer and local date. (SleepThread is in platform/rawfile.h.)
#include "platform/types.h"

namespace platform {

int GetMillisecondTimer();  // ms from an arbitrary start
void GetLocalDateTime(DateRecord* record);

}  // namespace platform
