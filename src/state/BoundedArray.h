#pragma once
// Arrays indexed from First to Last inclusive, as the program's tables are declared. An index
// outside the range is the fatal "Index außerhalb des Bereichs", never a stray write.

#include <array>
#include <cstddef>

#include "text/FatalError.h"

namespace velorin {

template <typename T, int First, int Last>
class BoundedArray {
    static_assert(First <= Last);

public:
    static constexpr int first = First;
    static constexpr int last = Last;

    T& operator[](int index) { return values_[offset(index)]; }
    const T& operator[](int index) const { return values_[offset(index)]; }

private:
    static std::size_t offset(int index) {
        if (index < First || index > Last) throw FatalError(fatal::kIndexOutOfRange);
        return static_cast<std::size_t>(index - First);
    }

    std::array<T, static_cast<std::size_t>(Last - First + 1)> values_{};
};

// Two indices, each from First to Last.
template <typename T, int First, int Last>
class BoundedArray2D {
public:
    T& operator()(int i, int j) { return rows_[i][j]; }
    const T& operator()(int i, int j) const { return rows_[i][j]; }

private:
    BoundedArray<BoundedArray<T, First, Last>, First, Last> rows_{};
};

}  // namespace velorin
