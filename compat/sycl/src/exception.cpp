// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): sycl::exception and the
// "sycl" error category.
#include <sycl/exception.hpp>

namespace sycl {

namespace {

// Turns the integer inside a std::error_code back into text. It holds no state, so the single
// instance from sycl_category() can serve all threads at once.
class sycl_error_category final : public std::error_category {
public:
    const char* name() const noexcept override { return "sycl"; }

    std::string message(int value) const override
    {
        // With no default label, a compiler can warn when an enumerator has no case; numbers that
        // match none leave the switch and reach the fallback below.
        switch (static_cast<errc>(value)) {
        case errc::success:
            return "success";
        case errc::runtime:
            return "runtime error";
        case errc::kernel:
            return "kernel error";
        case errc::accessor:
            return "accessor error";
        case errc::nd_range:
            return "nd_range error";
        case errc::event:
            return "event error";
        case errc::kernel_argument:
            return "kernel argument error";
        case errc::build:
            return "build error";
        case errc::invalid:
            return "invalid object";
        case errc::memory_allocation:
            return "memory allocation error";
        case errc::platform:
            return "platform error";
        case errc::profiling:
            return "profiling error";
        case errc::feature_not_supported:
            return "feature not supported";
        case errc::kernel_not_supported:
            return "kernel not supported";
        case errc::backend_mismatch:
            return "backend mismatch";
        }
        return "unknown sycl error " + std::to_string(value);
    }
};

} // namespace

// std::error_category compares by address, so each SYCL code must refer to this one static object;
// a second instance would make equal codes compare unequal.
const std::error_category& sycl_category() noexcept
{
    static const sycl_error_category category;
    return category;
}

// The cast to int is undone by the cast back to errc in message(), so errc::runtime reads as
// "runtime error".
std::error_code make_error_code(errc code) noexcept { return {static_cast<int>(code), sycl_category()}; }

// Copies of the exception share one immutable string, so copying one while it is thrown allocates
// no new text.
exception::exception(std::error_code code, const std::string& message)
    : code_(code), message_(std::make_shared<const std::string>(message))
{
}

// The message must not be null, since a std::string is built from it.
exception::exception(std::error_code code, const char* message) : exception(code, std::string{message}) {}

// Without a text of its own, what() gives the category's message for the code.
exception::exception(std::error_code code) : exception(code, code.message()) {}

exception::exception(int value, const std::error_category& category, const std::string& message)
    : exception(std::error_code{value, category}, message)
{
}

exception::exception(int value, const std::error_category& category, const char* message)
    : exception(std::error_code{value, category}, message)
{
}

exception::exception(int value, const std::error_category& category) : exception(std::error_code{value, category}) {}

const std::error_code& exception::code() const noexcept { return code_; }

const std::error_category& exception::category() const noexcept { return code_.category(); }

// The pointer stays valid as long as any copy of this exception lives.
const char* exception::what() const noexcept { return message_->c_str(); }

bool exception::has_context() const noexcept { return false; }

} // namespace sycl
