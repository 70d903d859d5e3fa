// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): one-dimensional range, id and
// item, the index types of parallel_for.
#pragma once

#include <cstddef>

namespace sycl {

template <int Dimensions = 1>
class range {
    static_assert(Dimensions == 1, "the SYCL stand-in supports one-dimensional ranges only");

public:
    // Explicit, so a bare integer does not silently become a range; an extent of 0 is accepted.
    explicit range(std::size_t dim0) : size_(dim0) {}

    // The dimension argument is ignored here and in the accessors below: get(1) returns the same
    // value as get(0).
    std::size_t get(int) const { return size_; }
    std::size_t& operator[](int) { return size_; }
    std::size_t operator[](int) const { return size_; }
    std::size_t size() const { return size_; }

private:
    std::size_t size_;
};

// Declared early because id has a constructor taking an item, while item returns ids by value.
template <int Dimensions = 1>
class item;

template <int Dimensions = 1>
class id {
    static_assert(Dimensions == 1, "the SYCL stand-in supports one-dimensional ids only");

public:
    id() = default;
    id(std::size_t dim0) : index_(dim0) {}
    id(const range<Dimensions>& r) : index_(r.get(0)) {}
    // Implicit on purpose: kernel_command passes an item, and this conversion lets a kernel
    // declare an id parameter instead.
    id(const item<Dimensions>& it) : index_(it.get_id(0)) {}

    std::size_t get(int) const { return index_; }
    std::size_t& operator[](int) { return index_; }
    std::size_t operator[](int) const { return index_; }
    operator std::size_t() const { return index_; }

private:
    std::size_t index_ = 0;
};

namespace detail {
// The friend declaration in item uses a qualified name, so this template must already be declared
// there.
template <int Dimensions>
item<Dimensions> make_item(std::size_t index, std::size_t extent);
}

template <int Dimensions>
class item {
    static_assert(Dimensions == 1, "the SYCL stand-in supports one-dimensional items only");

public:
    item() = delete;

    id<Dimensions> get_id() const { return id<Dimensions>{index_}; }
    std::size_t get_id(int) const { return index_; }
    std::size_t operator[](int) const { return index_; }
    range<Dimensions> get_range() const { return range<Dimensions>{extent_}; }
    std::size_t get_range(int) const { return extent_; }
    std::size_t get_linear_id() const { return index_; }
    // Lets a kernel take a plain std::size_t, or index an array with the item directly.
    operator std::size_t() const { return index_; }

private:
    friend item detail::make_item<Dimensions>(std::size_t, std::size_t);
    // Nothing checks that index is below extent; the caller must ensure it. A launch over range
    // 100 makes items 0 to 99, each with extent 100.
    item(std::size_t index, std::size_t extent) : index_(index), extent_(extent) {}

    std::size_t index_;
    std::size_t extent_;
};

namespace detail {
template <int Dimensions>
item<Dimensions> make_item(std::size_t index, std::size_t extent)
{
    return item<Dimensions>{index, extent};
}
} // namespace detail

} // namespace sycl
