// The time and math libraries: the C library's clocks and elementary
// functions as native members.

#include <cmath>
#include <cstdint>
#include <ctime>

#include "script/library/globals.h"
#include "script/values/base.h"

namespace PSL {
namespace {

// Keeps the low 32 bits of the seconds count, so 2147483648 comes out as -2147483648.
variable timeNow(variable&) { return variable(int(uint32_t(int64_t(std::time(nullptr))))); }

// Wall-clock milliseconds since the program started; -1 once that no longer
// fits in an int.
int64_t monotonicMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds are widened before multiplying, and the nanoseconds are cut down, not rounded: 2 s
    // and 345678901 ns give 2345.
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
// Taken during static initialisation; clockNow measures from this point, so changes to the system
// date don't affect it.
const int64_t programStart = monotonicMilliseconds();
variable clockNow(variable&) {
    int64_t elapsed = monotonicMilliseconds() - programStart;
    // The int limit of 2147483647 ms is reached after about 24.8 days.
    return variable(elapsed > INT32_MAX ? -1 : int(elapsed));
}

// Two-parameter functions read elements 0 and 1; a value without elements
// stands for both.
double number(variable& argument, unsigned index) {
    Cell* cell = elementOrSelf(argument.cell(), index);
    return cell->value->toDouble();
}

// Negates in unsigned arithmetic because negating the lowest int is undefined in signed. -5 gives
// 5, while -2147483648 stays as it is.
variable absNative(variable& x) {
    uint32_t n = uint32_t(x.value()->toInt());
    return variable(int(int32_t(n) < 0 ? 0u - n : n));
}

// Each F yields a separate plain function with the signature a native needs, so no state has to be
// carried.
template <double (*F)(double)>
variable unary(variable& x) {
    return variable(F(x.value()->toDouble()));
}

// A lone 3 is used as base and exponent, giving 27.
variable powNative(variable& argument) { return variable(std::pow(number(argument, 0), number(argument, 1))); }
variable atan2Native(variable& argument) { return variable(std::atan2(number(argument, 0), number(argument, 1))); }

// The std functions are overloaded; each wrapper is a single double(double) function that can
// serve as unary's template argument.
double cFabs(double x) { return std::fabs(x); }
double cSqrt(double x) { return std::sqrt(x); }
double cLog(double x) { return std::log(x); }
double cSin(double x) { return std::sin(x); }
double cCos(double x) { return std::cos(x); }
double cTan(double x) { return std::tan(x); }
double cAsin(double x) { return std::asin(x); }
double cAcos(double x) { return std::acos(x); }
double cAtan(double x) { return std::atan(x); }

}  // namespace

void installTimeLibrary(variable& library) {
    library["time"] = timeNow;
    library["clock"] = clockNow;
    // Matches clockNow's milliseconds: 2500 ticks are 2.5 seconds.
    library.value()->setMember(variable::string("CLOCKS_PER_SEC"), variable(1000).cell());
}

void installMathLibrary(variable& library) {
    // abs reads its operand as an int, fabs as a double.
    library["abs"] = absNative;
    library["fabs"] = unary<cFabs>;
    library["sqrt"] = unary<cSqrt>;
    library["pow"] = powNative;
    library["log"] = unary<cLog>;
    library["sin"] = unary<cSin>;
    library["cos"] = unary<cCos>;
    library["tan"] = unary<cTan>;
    library["asin"] = unary<cAsin>;
    library["acos"] = unary<cAcos>;
    library["atan"] = unary<cAtan>;
    library["atan2"] = atan2Native;
}

}  // namespace PSL
