// The order of a sort: records by the values of key fields, text in the user's collation
// order (case ignored first, then with case), stable for equal keys.
#pragma once

#include <cstddef>
#include <vector>

namespace pdb {

struct PdbHandle;

// The stable ascending order of the handle's records (indexes into its table) by these
// field indexes, in order of precedence. Moves the handle's current record.
std::vector<std::size_t> SortedOrder(PdbHandle& xHandle, const std::vector<std::size_t>& xKeys);

} // namespace pdb
