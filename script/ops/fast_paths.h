#pragma once
// The operators' shared paths: each operator instruction is one of these,
// and the run loop calls the common ones directly (vm.cpp), so an
// instruction behaves the same whichever way it is reached. They are headers
// so that the run loop inlines them (see name_paths.h), one file a part:
//
//   name_paths.h        a name's remembered cell, an object's member
//   parameter_paths.h   parameters declared from numbers
//   number_paths.h      numbers as plain values, the operators' shortcuts
//   result_paths.h      an arithmetic result taken at once by the next instruction
//   declared_numbers.h  "local x = e" and "t op= e" worked out on plain numbers
//   number_calls.h      calls entered with numbers, bodies of numbers worked out
//   group_results.h     the groups' number results given straight to their place
//   operator_paths.h    the operators' own paths (their Exec and the run loop's)
//   group_paths.h       the instructions run together with a name (the run form)

// In this order, each part after those it uses (the order the compiler sees
// them in is kept as it was when they were one file).
// clang-format off
#include "script/ops/name_paths.h"
#include "script/ops/parameter_paths.h"
#include "script/ops/number_paths.h"
#include "script/ops/result_paths.h"
#include "script/ops/declared_numbers.h"
#include "script/ops/number_calls.h"
#include "script/ops/group_results.h"
#include "script/ops/operator_paths.h"
#include "script/ops/group_paths.h"
// clang-format on
