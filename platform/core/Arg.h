#pragma once
// The one optional argument an operation called by name may take.
#include <string>
#include <variant>

namespace td {

using Arg = std::variant<std::monostate, bool, int, float, std::string>;

enum class ArgKind { None, Bool, Int, Float, String };

inline ArgKind kind_of(const Arg& a) {
    return static_cast<ArgKind>(a.index());
}

const char* arg_kind_name(ArgKind k);

}  // namespace td
