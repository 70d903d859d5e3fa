// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the one device, an emulated
// GPU on host threads, and device selection. SYCL_STANDIN_HIDE_DEVICE set to
// anything but "" or "0" hides it, so a program can be run as on a machine
// without a GPU; SYCL_STANDIN_SEPARATE_MEMORY likewise makes it say that its
// kernels cannot read the host's own memory, as a discrete GPU's cannot, so
// that a program's copies between the two run as they would there.
#include <sycl/detail/worker_pool.hpp>
#include <sycl/device.hpp>
#include <sycl/exception.hpp>

#include <cstdlib>
#include <string_view>

namespace sycl {

namespace detail {

struct device_impl {
    std::string name;
    info::device_type type;

    static device handle(const device_impl& impl) { return device{&impl}; }
};

namespace {

bool switched_on(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && std::string_view{value} != "" && std::string_view{value} != "0";
}

bool device_hidden() { return switched_on("SYCL_STANDIN_HIDE_DEVICE"); }

// Decided once per process, as a real runtime enumerates its devices once. The
// device's threads start with it, so that no launch pays for them and its name
// gives the number that really started.
const std::vector<device>& all_devices()
{
    static const std::vector<device> devices = [] {
        std::vector<device> found;
        if (!device_hidden()) {
            static const device_impl emulated_gpu{"talvineCL stand-in: emulated GPU on " +
                                                      std::to_string(start_workers()) + " host threads",
                                                  info::device_type::gpu};
            found.push_back(device_impl::handle(emulated_gpu));
        }
        return found;
    }();
    return devices;
}

std::string type_name(info::device_type type)
{
    switch (type) {
    case info::device_type::cpu:
        return "cpu";
    case info::device_type::gpu:
        return "gpu";
    case info::device_type::accelerator:
        return "accelerator";
    case info::device_type::custom:
        return "custom";
    case info::device_type::automatic:
        return "automatic";
    case info::device_type::host:
        return "host";
    case info::device_type::all:
        return "all";
    }
    return "unknown";
}

} // namespace

device select_device(const std::function<int(const device&)>& selector, std::optional<info::device_type> requested)
{
    const device* best = nullptr;
    int best_score = -1;
    for (const device& candidate : all_devices()) {
        const int score = selector(candidate);
        if (score >= 0 && score > best_score) {
            best = &candidate;
            best_score = score;
        }
    }
    if (best == nullptr) {
        const std::string wanted = requested ? "'info::device_type::" + type_name(*requested) + "' " : "";
        throw exception{make_error_code(errc::runtime), "No device of requested type " + wanted + "available."};
    }
    return *best;
}

} // namespace detail

std::vector<device> device::get_devices(info::device_type type)
{
    std::vector<device> matching;
    for (const device& candidate : detail::all_devices()) {
        if (type == info::device_type::all || candidate.type() == type) {
            matching.push_back(candidate);
        }
    }
    return matching;
}

std::string device::name() const { return impl_->name; }

info::device_type device::type() const { return impl_->type; }

bool device::has(aspect asp) const
{
    // Its device and shared allocations are host memory, so its kernels read any host memory unless told not to.
    static const bool separate_memory = detail::switched_on("SYCL_STANDIN_SEPARATE_MEMORY");
    return asp != aspect::usm_system_allocations || !separate_memory;
}

} // namespace sycl
