// Stand-in for a SYCL 2020 runtime (only the subset the simulation uses, used
// only when no real SYCL compiler is installed): the handler's memcpy command
// and the one-command rule of a command group.
#include <sycl/exception.hpp>
#include <sycl/handler.hpp>

#include <cstring>

namespace sycl {

namespace detail {
namespace {

// Bytes per chunk below which one thread copies faster than several.
constexpr std::size_t copy_grain = std::size_t{1} << 18;

class copy_command final : public command {
public:
    copy_command(void* dest, const void* src, std::size_t bytes)
        : dest_(static_cast<std::byte*>(dest)), src_(static_cast<const std::byte*>(src)), bytes_(bytes)
    {
    }

    std::exception_ptr run() const override { return run_parallel(bytes_, copy_grain, &copy_chunk, this); }

private:
    static void copy_chunk(const void* work, std::size_t begin, std::size_t end)
    {
        const auto& self = *static_cast<const copy_command*>(work);
        std::memcpy(self.dest_ + begin, self.src_ + begin, end - begin);
    }

    std::byte* dest_;
    const std::byte* src_;
    std::size_t bytes_;
};

} // namespace
} // namespace detail

void handler::memcpy(void* dest, const void* src, std::size_t numBytes)
{
    set_command(std::make_unique<detail::copy_command>(dest, src, numBytes));
}

void handler::set_command(std::unique_ptr<detail::command> command)
{
    if (command_) {
        throw exception{make_error_code(errc::invalid), "a command group may hold only one command"};
    }
    command_ = std::move(command);
}

} // namespace sycl
