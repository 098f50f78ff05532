#include "platform/file_io.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <utility>

namespace kyt::platform {
namespace {

namespace fs = std::filesystem;

// Call right after the failing system call, before anything else can change errno.
[[noreturn]] void ThrowErrno(const std::string& action, const fs::path& path) {
  const int error = errno;
  throw std::system_error(error, std::generic_category(), action + " " + path.string());
}

// A file descriptor closed on scope exit.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }

  int Get() const { return fd_; }
  bool IsOpen() const { return fd_ >= 0; }

  // Closes now, so that a failing close (a delayed write error) can be reported.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// "." + file name + "." : how the temporary files of a target begin, followed by the process id,
// "." and a number, and ending in ".tmp".
std::string TemporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }
constexpr std::string_view TemporarySuffix = ".tmp";

// The process id in a temporary file's name, or none when the name is not one of target's.
std::optional<pid_t> TemporaryFileOwner(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix) || !name.ends_with(TemporarySuffix)) return std::nullopt;
  name.remove_prefix(prefix.size());
  name.remove_suffix(TemporarySuffix.size());
  pid_t pid = 0;
  unsigned number = 0;
  const char* end = name.data() + name.size();
  const auto pidRead = std::from_chars(name.data(), end, pid);
  if (pidRead.ec != std::errc() || pidRead.ptr == end || *pidRead.ptr != '.' || pid <= 0) return std::nullopt;
  const auto numberRead = std::from_chars(pidRead.ptr + 1, end, number);
  if (numberRead.ec != std::errc() || numberRead.ptr != end) return std::nullopt;
  return pid;
}

bool ProcessIsRunning(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

// The temporary file beside the target; removed again unless it has been renamed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const fs::path& target) {
    static std::atomic<unsigned> counter{0};
    const std::string prefix = TemporaryPrefix(target) + std::to_string(::getpid()) + ".";
    // A crashed process may have left a file with our pid; take the next free name.
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = target.parent_path() / (prefix + std::to_string(counter++) + std::string(TemporarySuffix));
      // Mode 0666 lets the process umask decide, as for any newly created file.
      FileDescriptor fd(::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
      if (fd.IsOpen()) {
        fd_ = std::move(fd);
        return;
      }
      if (errno != EEXIST) break;
    }
    ThrowErrno("creating", path_);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (!renamed_) ::unlink(path_.c_str());
  }

  int Fd() const { return fd_.Get(); }
  const fs::path& Path() const { return path_; }

  void CloseOrThrow() {
    if (!fd_.Close()) ThrowErrno("closing", path_);
  }

  void RenameOrThrow(const fs::path& target) {
    if (::rename(path_.c_str(), target.c_str()) != 0) ThrowErrno("renaming to", target);
    renamed_ = true;
  }

 private:
  fs::path path_;
  FileDescriptor fd_;
  bool renamed_ = false;
};

void WriteAll(int fd, std::string_view content, const fs::path& path) {
  while (!content.empty()) {
    const ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("writing", path);
    }
    content.remove_prefix(static_cast<std::size_t>(written));
  }
}

// Makes the rename itself durable. By now the new file has replaced the old one, so a failure
// here is not reported: the caller's data is in place, only its survival of a power cut is not
// certain, and some file systems do not sync folders at all.
void SyncFolder(const fs::path& folder) {
  FileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.IsOpen()) ::fsync(fd.Get());
}

}  // namespace

std::optional<std::string> ReadFileIfExists(const fs::path& path) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.IsOpen()) {
    if (errno == ENOENT) return std::nullopt;
    ThrowErrno("opening", path);
  }
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
    if (count < 0) {
      if (errno == EINTR) continue;
      ThrowErrno("reading", path);
    }
    if (count == 0) return content;
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

void ReplaceFileAtomically(const fs::path& path, std::string_view content) {
  const fs::path target = fs::is_symlink(path) ? fs::weakly_canonical(path) : path;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");

  TemporaryFile temporary(target);
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && ::fchmod(temporary.Fd(), old.st_mode & 07777) != 0) {
    ThrowErrno("setting permissions of", temporary.Path());
  }
  WriteAll(temporary.Fd(), content, temporary.Path());
  if (::fsync(temporary.Fd()) != 0) ThrowErrno("flushing", temporary.Path());
  temporary.CloseOrThrow();
  temporary.RenameOrThrow(target);
  SyncFolder(folder);
}

int RemoveStaleTemporaryFiles(const fs::path& path) {
  std::error_code error;
  fs::path target = path;
  if (fs::is_symlink(fs::symlink_status(path, error))) target = fs::weakly_canonical(path, error);
  if (error) return 0;
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string prefix = TemporaryPrefix(target);
  int removed = 0;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const std::optional<pid_t> owner = TemporaryFileOwner(it->path().filename().string(), prefix);
    if (!owner || (*owner != ::getpid() && ProcessIsRunning(*owner))) continue;
    if (::unlink(it->path().c_str()) == 0) ++removed;
  }
  return removed;
}

}  // namespace kyt::platform
