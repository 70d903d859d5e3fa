// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): sycl::exception, the errc
// codes and their category, and the lists handed to asynchronous handlers.
#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace sycl {

enum class errc : unsigned int {
    success = 0,
    runtime,
    kernel,
    accessor,
    nd_range,
    event,
    kernel_argument,
    build,
    invalid,
    memory_allocation,
    platform,
    profiling,
    feature_not_supported,
    kernel_not_supported,
    backend_mismatch,
};

const std::error_category& sycl_category() noexcept;
std::error_code make_error_code(errc code) noexcept;

class exception : public virtual std::exception {
public:
    exception(std::error_code code, const std::string& message);
    exception(std::error_code code, const char* message);
    explicit exception(std::error_code code);
    exception(int value, const std::error_category& category, const std::string& message);
    exception(int value, const std::error_category& category, const char* message);
    exception(int value, const std::error_category& category);

    const std::error_code& code() const noexcept;
    const std::error_category& category() const noexcept;
    const char* what() const noexcept override;
    bool has_context() const noexcept;

private:
    std::error_code code_;
    // Shared so that copying an exception never throws.
    std::shared_ptr<const std::string> message_;
};

namespace detail {
class queue_impl;
}

// The asynchronous errors a queue hands to its handler in one call.
class exception_list {
public:
    using value_type = std::exception_ptr;
    using reference = value_type&;
    using const_reference = const value_type&;
    using size_type = std::size_t;
    using iterator = std::vector<std::exception_ptr>::const_iterator;
    using const_iterator = std::vector<std::exception_ptr>::const_iterator;

    size_type size() const { return errors_.size(); }
    iterator begin() const { return errors_.begin(); }
    iterator end() const { return errors_.end(); }

private:
    friend class detail::queue_impl;
    explicit exception_list(std::vector<std::exception_ptr> errors) : errors_(std::move(errors)) {}

    std::vector<std::exception_ptr> errors_;
};

using async_handler = std::function<void(sycl::exception_list)>;

} // namespace sycl

template <>
struct std::is_error_code_enum<sycl::errc> : std::true_type {
};
