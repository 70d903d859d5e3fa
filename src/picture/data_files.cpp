// Data files: the working directory's first, then the installed ones.
#include "data_files.h"

#include <system_error>

namespace Talvine {

std::filesystem::path shippedDataDir()
{
    // The installed layout puts the data at a fixed place relative to the
    // program, so the lookup holds for any install prefix.
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    return (program.parent_path() / TALVINE_DATA_FROM_PROGRAM).lexically_normal();
}

std::string findDataFile(const std::string& name, const std::filesystem::path& shippedDir)
{
    const std::filesystem::path path(name);
    if (path.is_absolute() || shippedDir.empty()) {
        return name;
    }
    // Only a name that is plainly absent falls through: one that exists, even
    // as a dangling link, or cannot be examined is the user's to see reported.
    std::error_code error;
    if (std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found) {
        return name;
    }
    const std::filesystem::path shipped = shippedDir / path;
    if (std::filesystem::exists(shipped, error)) {
        return shipped.string();
    }
    return name;
}

std::string findDataFile(const std::string& name)
{
    return findDataFile(name, shippedDataDir());
}

} // namespace Talvine
