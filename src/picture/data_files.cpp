// Data files: the working directory's first, then the installed ones.
#include "data_files.h"

#include <cerrno>
#include <fstream>
#include <iostream>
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
    // The build tree has no installed layout: its program reads the files it was built from.
    if (std::filesystem::equivalent(program.parent_path(), TALVINE_BUILT_PROGRAM_DIR, error)) {
        return TALVINE_SOURCE_DATA_DIR;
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

std::string findDataFile(const std::string& name) { return findDataFile(name, shippedDataDir()); }

std::optional<std::string> findShaderFile(const std::string& name, std::string_view withoutIt)
{
    const std::string path = findDataFile(name);
    const auto warn = [&](std::string_view reason) {
        std::cout.flush();
        std::cerr << "warning: " << path << ": " << reason << ": " << withoutIt << std::endl;
        return std::nullopt;
    };
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    if (status.type() == std::filesystem::file_type::not_found) {
        return warn("not found");
    }
    if (error) {
        return warn("cannot read it: " + error.message());
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return warn("is not a regular file");
    }
    errno = 0;
    if (!std::ifstream(path).is_open()) {
        const int cause = errno;
        return warn("cannot read it: " + (cause != 0 ? std::generic_category().message(cause) : "it does not open"));
    }
    return path;
}

// No vertex shader file gives raylib's default one, without a failed read of an empty name.
raylib::Shader loadFragmentShader(const std::optional<std::string>& file)
{
    return raylib::Shader(nullptr, file ? file->c_str() : nullptr);
}

} // namespace Talvine
