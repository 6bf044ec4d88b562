#pragma once
// `touchdown --describe CLASS`: what a scene file may say of a class, read from the registry.
#include <string>

#include "platform/core/Registry.h"

namespace td {

struct Options;

// The class's fields (role, type, range, default from a freshly made instance), its references
// with the component each takes, its operations with their argument and its class-wide values;
// "" with `error` set when there is no such class (with a suggestion).
std::string describe_class(const Registry& reg, const std::string& name, std::string& error);

// Prints the description; exit status 0, or 2 for an unknown class.
int run_describe(const Options& opt);

}  // namespace td
