#pragma once
// The switchable record of draw calls that tests read.
#include <initializer_list>

#include "platform/testing_gfx.h"

namespace platform::impl::gl {

bool DrawLogEnabled();
void RecordDraw(const char* op, std::initializer_list<double> args, Handle image = -1);

}  // namespace platform::impl::gl
