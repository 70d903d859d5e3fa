// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the queue's in_order property
// and the property list that carries it.
#pragma once

#include <type_traits>

namespace sycl {

namespace property::queue {
struct in_order {};
} // namespace property::queue

template <typename Property>
struct is_property : std::false_type {
};
template <>
struct is_property<property::queue::in_order> : std::true_type {
};
template <typename Property>
inline constexpr bool is_property_v = is_property<Property>::value;

namespace detail {
// One bit per property the stand-in knows.
template <typename Property>
inline constexpr unsigned property_bit = 0;
template <>
inline constexpr unsigned property_bit<property::queue::in_order> = 1u;
} // namespace detail

class property_list {
public:
    property_list() = default;

    // Not explicit, so a single property converts to a list where one is expected.
    template <typename... Properties>
    requires(is_property_v<Properties>&&...) property_list(Properties...)
        : bits_((0u | ... | detail::property_bit<Properties>))
    {
    }

    template <typename Property>
    bool has_property() const noexcept
    {
        return (bits_ & detail::property_bit<Property>) != 0u;
    }

private:
    unsigned bits_ = 0u;
};

} // namespace sycl
