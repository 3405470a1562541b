// The floor of filling the records grid: each record's tab line as one UTF-8 string with the
// end offsets of its cells, and its identifier, from a file the floor has read.
#pragma once

#include "fixtures/FloorText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace benchfloor {

struct FloorRows {
    std::vector<std::string> lines;
    std::vector<std::uint32_t> ends;
    std::vector<std::uint32_t> ids;
};

inline FloorRows GridRows(const FloorText& xFloor, const FloorText::Forms& xForms) {
    FloorRows rows;
    const std::size_t n = xFloor.Records(), cols = xFloor.Fields().size();
    rows.lines.resize(n);
    rows.ends.reserve(n * cols);
    rows.ids.reserve(n);
    std::string scratch;
    for (std::size_t r = 0; r < n; ++r) {
        scratch.clear();
        xFloor.AppendLine(scratch, r, '\t', xForms);
        std::string& line = rows.lines[r];
        line = scratch; // sized to the line, as a grid would keep it
        for (std::size_t i = 0; i < line.size(); ++i)
            if (line[i] == '\t')
                rows.ends.push_back(std::uint32_t(i));
        rows.ends.push_back(std::uint32_t(line.size()));
        rows.ids.push_back(xFloor.Id(r));
    }
    return rows;
}

} // namespace benchfloor
