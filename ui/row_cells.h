// The texts of one list row, each in the place of its named column.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tovarel {

// `Column` is a list's column enum, numbered from 0 in the list's order and ending in `Count`.
template <typename Column>
class RowCells {
public:
    std::string& operator[](Column column) { return texts_[static_cast<std::size_t>(column)]; }
    const std::string& operator[](Column column) const { return texts_[static_cast<std::size_t>(column)]; }
    // In column order: one text for each column.
    const std::vector<std::string>& texts() const { return texts_; }

private:
    std::vector<std::string> texts_ = std::vector<std::string>(static_cast<std::size_t>(Column::Count));
};

} // namespace tovarel
