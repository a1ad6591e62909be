/*
 * Replaces files through a temporary neighbour and clears away the neighbours that dead processes
 * left behind. The two halves share the name format: writeFileAtomically appends the mark and its
 * pid, and tempOwner takes them apart again for removeStaleTemporaries. A change to one must be
 * matched in the other.
 */
#include "engine/base/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

namespace engine {

namespace {

const char kTempMark[] = ".tmp-";

// A bare name has no parent, so "save.dat" gives "." and "a/save.dat" gives "a".
std::string parentDir(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// write may take only part of the data or be interrupted by a signal; both cases go on from
// `done`.
bool writeAll(int fd, const char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += size_t(n);
    }
    return true;
}

// The rename is an entry in the folder, so the folder needs its own sync to make it last through a
// power loss.
void syncDir(const std::string& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The pid of a temporary name ("NAME.tmp-<pid>"), with NAME in `base`; 0 when it is none.
long tempOwner(const std::string& name, std::string& base) {
    // The last mark counts: "a.tmp-1.tmp-42" gives base "a.tmp-1" and pid 42.
    const size_t mark = name.rfind(kTempMark);
    if (mark == std::string::npos || mark == 0) return 0;
    const std::string digits = name.substr(mark + sizeof kTempMark - 1);
    // Ten digits hold any pid up to INT_MAX; the longer check follows below. A leading zero is
    // never written by std::to_string for a pid.
    if (digits.empty() || digits.size() > 10 || digits[0] == '0') return 0;
    long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    if (pid > INT_MAX) return 0;
    base = name.substr(0, mark);
    return pid;
}

}  // namespace

bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error) {
    // the rename would put a file in place of a device, a FIFO or a folder
    struct stat st;
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        error = path + " is not a regular file";
        return false;
    }
    const std::string tmp = path + kTempMark + std::to_string(::getpid());
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot open " + tmp + ": " + std::strerror(errno);
        return false;
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (!writeAll(fd, static_cast<const char*>(data), size) || ::fsync(fd) != 0) {
        error = "cannot write " + tmp + ": " + std::strerror(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::close(fd) != 0) {
        error = "cannot close " + tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + tmp + ": " + std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    syncDir(parentDir(path));
    return true;
}

void removeStaleTemporaries(const std::string& dir, const std::string& fileName) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::string base;
        const long pid = tempOwner(name, base);
        if (pid == 0 || (!fileName.empty() && base != fileName)) continue;
        // Signal 0 sends nothing and only tests for the process. ESRCH alone means it is gone;
        // EPERM means it runs under another user, so its file stays.
        if (pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH) ::unlink(it->path().c_str());
    }
}

}  // namespace engine
