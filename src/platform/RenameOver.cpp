/*
 * Hands UTF-16 paths to the standard library's rename and turns its error code into a plain yes or
 * no.
 */
#include "platform/RenameOver.h"

#include <filesystem>
#include <system_error>

namespace platform {

bool renameOver(const QString& from, const QString& to) {
    std::error_code ec;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()),
                            std::filesystem::path(to.toStdU16String()), ec);
    return !ec;
}

} // namespace platform
