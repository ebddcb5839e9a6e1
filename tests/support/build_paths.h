#pragma once
// Where the checkout and the build keep what tests and benchmarks read and
// run. One generated source gives these (zorel_build_paths in
// cmake/Zorel.cmake) instead of compile flags, so that no other object names
// a folder of this clone and a clone in another folder reuses them from the
// compiler cache.
#include <string>
#include <string_view>

namespace testsupport {

std::string sourceDir();  // the checkout's root
std::string testData();   // tests/data in the checkout
std::string buildDir();   // the build's root
std::string demoDir();    // the demo's working folder the build writes; "" in a build without the demo data
// The same demo in developer mode (its log on, the developer keys and
// screens): what the game's runs play, since they read the log.
std::string developerDemoDir();
std::string demoFont();  // the font the demo data's sheets are drawn from

// The file of a program the build makes, by target name ("zorel", "pslrun",
// ...); "" when this build does not make it or the name is not one of
// ZOREL_BUILT_PROGRAMS.
std::string builtProgram(std::string_view target);

}  // namespace testsupport
