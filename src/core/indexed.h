#pragma once
// A fixed-range array whose indices run from First to Last, both included, as
// the pass state's tables are declared (Deviation 0..1500, BuoyDeviation
// [0..6][0..50], ...). Every access is checked: an index outside the range
// throws IndexOutOfRange and never touches memory. Callers that can run past a
// range test contains() first and tell the operator; the exception is the
// last line of defence, not the way limits are reported.
#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

namespace wl {

class IndexOutOfRange : public std::out_of_range {
public:
    IndexOutOfRange(long long index, long long first, long long last)
        : std::out_of_range("index " + std::to_string(index) + " outside " + std::to_string(first) + ".." +
                            std::to_string(last)) {}
};

template <typename T, long long First, long long Last>
class Indexed {
    static_assert(First <= Last);

public:
    static constexpr long long first = First;
    static constexpr long long last = Last;
    static constexpr bool contains(long long i) { return i >= First && i <= Last; }

    T& operator[](long long i) { return values_[slot(i)]; }
    const T& operator[](long long i) const { return values_[slot(i)]; }
    void fill(const T& v) { values_.fill(v); }
    bool operator==(const Indexed&) const = default;

private:
    static std::size_t slot(long long i) {
        if (!contains(i)) throw IndexOutOfRange(i, First, Last);
        return static_cast<std::size_t>(i - First);
    }
    std::array<T, static_cast<std::size_t>(Last - First + 1)> values_{};
};

}  // namespace wl
