// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): atomic_ref on integers, with
// the standard's memory orders, scopes and address spaces. Work-items run on
// host threads here, so std::atomic_ref gives the standard's guarantees.
#pragma once

#include <atomic>
#include <concepts>

namespace sycl {

enum class memory_order { relaxed, acquire, release, acq_rel, seq_cst };

enum class memory_scope { work_item, sub_group, work_group, device, system };

namespace access {
enum class address_space { global_space, local_space, constant_space, private_space, generic_space };
} // namespace access

namespace detail {
constexpr std::memory_order std_order(memory_order order)
{
    switch (order) {
    case memory_order::relaxed:
        return std::memory_order_relaxed;
    case memory_order::acquire:
        return std::memory_order_acquire;
    case memory_order::release:
        return std::memory_order_release;
    case memory_order::acq_rel:
        return std::memory_order_acq_rel;
    case memory_order::seq_cst:
        break;
    }
    return std::memory_order_seq_cst;
}
} // namespace detail

template <std::integral T, memory_order DefaultOrder, memory_scope DefaultScope,
          access::address_space AddressSpace = access::address_space::generic_space>
class atomic_ref {
public:
    explicit atomic_ref(T& ref) : ref_(ref) {}

    T load(memory_order order = DefaultOrder) const { return ref_.load(detail::std_order(order)); }
    void store(T value, memory_order order = DefaultOrder) const { ref_.store(value, detail::std_order(order)); }
    T fetch_add(T operand, memory_order order = DefaultOrder) const
    {
        return ref_.fetch_add(operand, detail::std_order(order));
    }
    bool compare_exchange_weak(T& expected, T desired, memory_order order = DefaultOrder) const
    {
        return ref_.compare_exchange_weak(expected, desired, detail::std_order(order));
    }
    T fetch_max(T operand, memory_order order = DefaultOrder) const
    {
        T seen = ref_.load(std::memory_order_relaxed);
        while (seen < operand && !ref_.compare_exchange_weak(seen, operand, detail::std_order(order))) {
        }
        return seen;
    }

private:
    std::atomic_ref<T> ref_;
};

} // namespace sycl
