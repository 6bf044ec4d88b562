#pragma once
// "Did you mean": the closest of a set of names to a misspelt one (a field, a class, an
// operation), for the messages of the checks and of `touchdown --describe`.
#include <string>
#include <string_view>
#include <vector>

namespace td {

// Edits (insert, delete, change, swap two neighbours) between two names, ignoring case.
int edit_distance(std::string_view a, std::string_view b);

// The name nearest to `word`, when it is near enough to be a slip of the keys (at most one
// edit in four letters, and never the whole word); "" when none is.
std::string closest_name(std::string_view word, const std::vector<std::string>& names);

// " (did you mean 'X'?)", or "" when no name is close.
std::string did_you_mean(std::string_view word, const std::vector<std::string>& names);

}  // namespace td
