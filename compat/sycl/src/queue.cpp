// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the queue, which runs each
// command to completion in submission order and keeps the asynchronous errors
// of its kernels until they are handed to its handler.
#include <sycl/queue.hpp>

#include <iostream>
#include <mutex>
#include <vector>

namespace sycl {

namespace detail {

namespace {

// Reports every error, then ends the program, as SYCL asks of the default handler.
void default_async_handler(const exception_list& errors)
{
    std::cerr << "Default async_handler caught exceptions:";
    for (const std::exception_ptr& error : errors) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            std::cerr << "\n\t" << e.what();
        } catch (...) {
            std::cerr << "\n\tan exception not derived from std::exception";
        }
    }
    std::cerr << std::endl;
    std::terminate();
}

} // namespace

class queue_impl {
public:
    queue_impl(const device& dev, const async_handler& handler, const property_list& props)
        : device_(dev), handler_(handler), properties_(props)
    {
    }

    ~queue_impl() { throw_asynchronous(); }

    queue_impl(const queue_impl&) = delete;
    queue_impl& operator=(const queue_impl&) = delete;

    const device& get_device() const { return device_; }
    const property_list& properties() const { return properties_; }

    void run(const command& cmd)
    {
        const std::scoped_lock in_submission_order{run_mutex_};
        if (std::exception_ptr error = cmd.run()) {
            const std::scoped_lock lock{errors_mutex_};
            errors_.push_back(std::move(error));
        }
    }

    // Every command completes inside run, so waiting means waiting for a run
    // in progress on another thread.
    void wait() { const std::scoped_lock lock{run_mutex_}; }

    void throw_asynchronous()
    {
        std::vector<std::exception_ptr> errors;
        {
            const std::scoped_lock lock{errors_mutex_};
            errors.swap(errors_);
        }
        if (errors.empty()) {
            return;
        }
        exception_list list{std::move(errors)};
        if (handler_) {
            handler_(std::move(list));
        } else {
            default_async_handler(list);
        }
    }

private:
    device device_;
    async_handler handler_;
    property_list properties_;
    std::mutex run_mutex_;
    std::mutex errors_mutex_;
    std::vector<std::exception_ptr> errors_;
};

} // namespace detail

void event::wait_and_throw()
{
    if (queue_) {
        queue_->throw_asynchronous();
    }
}

queue::queue(const device& dev, const async_handler& handler, const property_list& props)
    : impl_(std::make_shared<detail::queue_impl>(dev, handler, props))
{
}

device queue::get_device() const { return impl_->get_device(); }

bool queue::is_in_order() const { return has_property<property::queue::in_order>(); }

const property_list& queue::properties() const noexcept { return impl_->properties(); }

void queue::run(handler& commands)
{
    if (commands.command_) {
        impl_->run(*commands.command_);
    }
}

void queue::wait() { impl_->wait(); }

void queue::wait_and_throw()
{
    wait();
    throw_asynchronous();
}

void queue::throw_asynchronous() { impl_->throw_asynchronous(); }

} // namespace sycl
