#pragma once
// Whole-file reading and crash-safe replacing of small files (settings, definitions).
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kyt::platform {

// The file's bytes, or nothing when there is no file at the path. Throws std::system_error
// when the path exists but cannot be read (a folder, no permission, an I/O error).
std::optional<std::string> ReadFileIfExists(const std::filesystem::path& path);

// Replaces the file at the path with the content so that, whatever happens (a full disk, a
// crash, a power cut), the path afterwards holds either the old file or the complete new one:
// the content goes to a temporary file in the same folder, is flushed to the disk and then
// renamed over the target. A symbolic link is followed and the file it points to replaced.
// The new file keeps the permissions of the file it replaces. Throws std::system_error on
// failure, after removing the temporary file; the old file is then unchanged. A process killed
// while saving leaves its temporary file behind, named "." + file name + "." + process id + "." +
// number + ".tmp"; it is never read, and RemoveStaleTemporaryFiles clears it away.
void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view content);

// Removes the temporary files that saves of the file at the path left behind in its folder: those
// of processes no longer running, and this process's own (call it when this process has no save
// under way, e.g. at start-up). Another program's save in progress is left alone. Never throws;
// answers how many files it removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& path);

}  // namespace kyt::platform
