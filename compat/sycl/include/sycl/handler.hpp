// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the command-group handler and
// its two commands, memcpy and one-dimensional parallel_for.
#pragma once

#include <sycl/detail/worker_pool.hpp>
#include <sycl/range.hpp>

#include <cstddef>
#include <exception>
#include <memory>
#include <type_traits>
#include <utility>

namespace sycl {

class queue;

namespace detail {

// One command of a command group, run to completion by the queue. Returns the
// asynchronous error it raised, or null.
class command {
public:
    virtual ~command() = default;
    virtual std::exception_ptr run() const = 0;
};

// Items per chunk below which splitting a kernel over threads costs more than it
// saves. A field's whole update is one kernel whose items each test a block of
// eight particles against every wall, so even a few hundred items are worth
// spreading over the pool.
inline constexpr std::size_t kernel_grain = 32;

template <typename Kernel>
class kernel_command final : public command {
public:
    kernel_command(Kernel kernel, std::size_t extent) : kernel_(std::move(kernel)), extent_(extent) {}

    std::exception_ptr run() const override { return run_parallel(extent_, kernel_grain, &run_chunk, this); }

private:
    static void run_chunk(const void* work, std::size_t begin, std::size_t end)
    {
        const auto& self = *static_cast<const kernel_command*>(work);
        for (std::size_t index = begin; index < end; ++index) {
            self.kernel_(make_item<1>(index, self.extent_));
        }
    }

    const Kernel kernel_;
    std::size_t extent_;
};

struct unnamed_kernel;

} // namespace detail

class handler {
public:
    handler(const handler&) = delete;
    handler& operator=(const handler&) = delete;

    // Copies bytes between host memory and USM allocations; the ranges must not overlap.
    void memcpy(void* dest, const void* src, std::size_t numBytes);

    template <typename KernelName = detail::unnamed_kernel, int Dimensions, typename KernelType>
    void parallel_for(range<Dimensions> numWorkItems, KernelType&& kernel)
    {
        using kernel_type = std::decay_t<KernelType>;
        static_assert(std::is_invocable_r_v<void, const kernel_type&, item<Dimensions>>,
                      "a kernel is a const callable taking sycl::item, sycl::id or std::size_t");
        set_command(std::make_unique<detail::kernel_command<kernel_type>>(std::forward<KernelType>(kernel),
                                                                          numWorkItems.size()));
    }

private:
    friend class queue;
    handler() = default;

    // A command group holds at most one command: a second one throws errc::invalid.
    void set_command(std::unique_ptr<detail::command> command);

    std::unique_ptr<detail::command> command_;
};

} // namespace sycl
