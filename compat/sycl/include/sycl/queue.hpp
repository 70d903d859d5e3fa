// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the queue and its events.
// Each command runs to completion inside submit, in submission order.
#pragma once

#include <sycl/device.hpp>
#include <sycl/exception.hpp>
#include <sycl/handler.hpp>
#include <sycl/properties.hpp>

#include <memory>

namespace sycl {

namespace detail {
class queue_impl;
}

class event {
public:
    event() = default;

    // Commands are complete when submit returns, so there is nothing to wait for.
    void wait() {}
    // Hands the queue's unconsumed asynchronous errors to its handler.
    void wait_and_throw();

private:
    friend class queue;
    explicit event(std::shared_ptr<detail::queue_impl> queue) : queue_(std::move(queue)) {}

    std::shared_ptr<detail::queue_impl> queue_;
};

// Copies share one underlying queue. The last copy to go hands any unconsumed
// asynchronous errors to the handler.
class queue {
public:
    explicit queue(const property_list& props = {}) : queue(default_selector_v, props) {}
    explicit queue(const async_handler& handler, const property_list& props = {})
        : queue(default_selector_v, handler, props)
    {
    }

    template <detail::device_selector Selector>
    explicit queue(const Selector& selector, const property_list& props = {})
        : queue(detail::select_device(selector), async_handler{}, props)
    {
    }

    template <detail::device_selector Selector>
    explicit queue(const Selector& selector, const async_handler& handler, const property_list& props = {})
        : queue(detail::select_device(selector), handler, props)
    {
    }

    explicit queue(const device& dev, const property_list& props = {}) : queue(dev, async_handler{}, props) {}
    explicit queue(const device& dev, const async_handler& handler, const property_list& props = {});

    device get_device() const;
    bool is_in_order() const;

    template <typename Property>
    bool has_property() const noexcept
    {
        return properties().has_property<Property>();
    }

    // Calls the command-group function at once, in this thread, and runs the
    // command it recorded before returning.
    template <typename CommandGroup>
    event submit(CommandGroup cgf)
    {
        handler commands;
        cgf(commands);
        run(commands);
        return event{impl_};
    }

    void wait();
    void wait_and_throw();
    void throw_asynchronous();

private:
    void run(handler& commands);
    const property_list& properties() const noexcept;

    std::shared_ptr<detail::queue_impl> impl_;
};

} // namespace sycl
