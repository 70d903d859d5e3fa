// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the device, its info
// descriptors and the standard device selectors.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace sycl {

namespace info {

enum class device_type : unsigned int {
    cpu,
    gpu,
    accelerator,
    custom,
    automatic,
    host,
    all,
};

namespace device {
struct name {
    using return_type = std::string;
};
struct device_type {
    using return_type = info::device_type;
};
} // namespace device

} // namespace info

// What a device can do, of the aspects the simulation asks about.
enum class aspect {
    usm_device_allocations,
    usm_shared_allocations,
    usm_system_allocations,
};

namespace detail {
struct device_impl;
}

class device {
public:
    template <typename Param>
    typename Param::return_type get_info() const
    {
        if constexpr (std::is_same_v<Param, info::device::name>) {
            return name();
        } else {
            static_assert(std::is_same_v<Param, info::device::device_type>,
                          "the SYCL stand-in answers info::device::name and info::device::device_type only");
            return type();
        }
    }

    bool is_cpu() const { return type() == info::device_type::cpu; }
    bool is_gpu() const { return type() == info::device_type::gpu; }
    bool is_accelerator() const { return type() == info::device_type::accelerator; }
    bool has(aspect asp) const;

    static std::vector<device> get_devices(info::device_type type = info::device_type::all);

    friend bool operator==(const device&, const device&) = default;

private:
    friend struct detail::device_impl;
    explicit device(const detail::device_impl* impl) : impl_(impl) {}

    std::string name() const;
    info::device_type type() const;

    const detail::device_impl* impl_;
};

namespace detail {

// The standard selectors score the way common runtimes do: a negative score rejects.
struct gpu_selector {
    int operator()(const device& dev) const { return dev.is_gpu() ? 1000 : -1; }
};
struct cpu_selector {
    int operator()(const device& dev) const { return dev.is_cpu() ? 1000 : -1; }
};
struct accelerator_selector {
    int operator()(const device& dev) const { return dev.is_accelerator() ? 1000 : -1; }
};
struct default_selector {
    int operator()(const device& dev) const
    {
        return dev.is_gpu() ? 500 : dev.is_cpu() ? 300 : dev.is_accelerator() ? 75 : 0;
    }
};

template <typename Selector>
concept device_selector = !std::is_same_v<std::remove_cvref_t<Selector>, device> &&
                          std::is_invocable_r_v<int, const Selector&, const device&>;

// The device type a standard selector asks for, named in the error when none is found.
template <typename Selector>
inline constexpr std::optional<info::device_type> requested_type = std::nullopt;
template <>
inline constexpr std::optional<info::device_type> requested_type<gpu_selector> = info::device_type::gpu;
template <>
inline constexpr std::optional<info::device_type> requested_type<cpu_selector> = info::device_type::cpu;
template <>
inline constexpr std::optional<info::device_type> requested_type<accelerator_selector> = info::device_type::accelerator;

// Scores every device and returns the best; throws errc::runtime when every score is negative.
device select_device(const std::function<int(const device&)>& selector, std::optional<info::device_type> requested);

template <typename Selector>
device select_device(const Selector& selector)
{
    return select_device(std::function<int(const device&)>{std::cref(selector)},
                         requested_type<std::remove_cvref_t<Selector>>);
}

} // namespace detail

inline constexpr detail::gpu_selector gpu_selector_v{};
inline constexpr detail::cpu_selector cpu_selector_v{};
inline constexpr detail::accelerator_selector accelerator_selector_v{};
inline constexpr detail::default_selector default_selector_v{};

} // namespace sycl
