/*
 * Holds settings as tagged strings ("i:42", "b:1") in memory and moves them to and from a
 * checksummed text file. Loading runs readFile, then parseStore; a file that fails is moved aside
 * and the backup goes through the same steps. Saving runs serialize once, then writeStore for the
 * file and after it for the backup. The instance, the path and the observers sit together in one
 * StoreState taken from the current EngineContext, so the path may be set before or after the
 * instance exists. Setters change memory only, and their values reach the disk through flush().
 */
#include "engine/storage/UserDefault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

#include "engine/base/AtomicFile.h"
#include "engine/base/EngineContext.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// parseStore compares the first line with this text exactly, so changing it makes every file
// already written fail its check and be moved aside.
const char* const kHeader = "pemo-settings 1";

// The path and the observers outlive the instance: destroyInstance() resets only the pointer, so
// the next getInstance() loads from the same path and reports to the same observers.
struct StoreState {
    std::unique_ptr<UserDefault> instance;
    std::string path;
    UserDefault::SetObserver onSet;
    UserDefault::FlushObserver onFlush;
    UserDefault::SaveFailureObserver onSaveFailure;
};

StoreState& state() { return EngineContext::current().state<StoreState>(); }

// Keys may hold any byte; tab, newline, CR and backslash are escaped so a line
// always splits into exactly three fields.
std::string escapeKey(const std::string& key) {
    std::string out;
    out.reserve(key.size());
    for (char ch : key) {
        switch (ch) {
            // The backslash itself must be doubled, or a key holding a real backslash followed by
            // t would read back as a tab.
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += ch;
        }
    }
    return out;
}

// Inverse of escapeKey. It fails on a raw CR, an unknown escape or a backslash at the very end,
// none of which escapeKey can write; out then holds a partial key and must not be used.
bool unescapeKey(const std::string& in, std::string& out) {
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') return false;
        if (in[i] != '\\') { out += in[i]; continue; }
        if (++i == in.size()) return false;
        switch (in[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
    return true;
}

// Stricter than strtoll, which would also take leading blanks, a plus sign or trailing text.
// Twenty characters are enough for the longest value, -9223372036854775808. On failure out keeps
// its old value.
bool parseInt(const std::string& s, long long lo, long long hi, long long& out) {
    if (s.empty() || s.size() > 20) return false;
    size_t i = (s[0] == '-') ? 1 : 0;
    if (i == s.size()) return false;
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') return false;
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Zero-padded so that the trailer's last field has a fixed width of eight: 255 becomes 000000ff.
std::string hex8(uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

// CRC-32 of the first len bytes, so parseStore can check the body in place without copying it away
// from its trailer.
uint32_t checksum(const std::string& data, size_t len) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(len)));
}

// Lines of [begin, end) without their newlines. A newline at the very end adds no empty line, but
// an empty line in between is kept: "a\n\nb\n" gives "a", "" and "b". parseStore then rejects such
// a line because it has no tabs.
std::vector<std::string> splitLines(const std::string& text, size_t begin, size_t end) {
    std::vector<std::string> lines;
    size_t pos = begin;
    while (pos < end) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos || nl >= end) nl = end;
        lines.push_back(text.substr(pos, nl - pos));
        pos = nl + 1;
    }
    return lines;
}

// Parses the whole file; false when it fails its check or a line is not key, type and value
// (the caller then moves it aside). A value that does not read as its type is left out and its
// key (as written) added to `unreadable`; every other entry is kept.
bool parseStore(const std::string& text, std::map<std::string, std::string>& out,
                std::vector<std::string>& unreadable) {
    out.clear();
    unreadable.clear();
    // serialize ends its output with a newline, so a file cut off inside its last line is refused
    // here before anything else is looked at.
    if (text.size() < 2 || text.back() != '\n') return false;
    // The last line is the trailer; everything before it is covered by the checksum.
    size_t trailerStart = text.rfind('\n', text.size() - 2);
    // The search starts before the final newline and so finds the one that ends the body. For
    // "h\nend 0 x\n" it is at 1, the trailer starts at 2, and its text is the 7 characters "end 0
    // x". A start of 0 means a single line, with no room for a header.
    trailerStart = (trailerStart == std::string::npos) ? 0 : trailerStart + 1;
    if (trailerStart == 0) return false;
    const std::string trailer = text.substr(trailerStart, text.size() - 1 - trailerStart);

    std::vector<std::string> tf;
    {
        // Splits at each single space, so a doubled space yields an empty field and the field
        // count below no longer matches.
        size_t pos = 0;
        while (true) {
            size_t sp = trailer.find(' ', pos);
            tf.push_back(trailer.substr(pos, sp == std::string::npos ? std::string::npos : sp - pos));
            if (sp == std::string::npos) break;
            pos = sp + 1;
        }
    }
    long long count = 0;
    if (tf.size() != 3 || tf[0] != "end" || !parseInt(tf[1], 0, LLONG_MAX, count) || tf[2].size() != 8)
        return false;
    // Checked before any entry is interpreted. The digits are compared as text, so the lower case
    // that hex8 writes is part of the format.
    if (tf[2] != hex8(checksum(text, trailerStart))) return false;

    std::vector<std::string> lines = splitLines(text, 0, trailerStart);
    if (lines.empty() || lines[0] != kHeader) return false;
    if (static_cast<long long>(lines.size() - 1) != count) return false;

    // Holds the keys with unreadable values too, which out does not, so a repeat is noticed even
    // when its first line was left out.
    std::set<std::string> keys;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        size_t t1 = line.find('\t');
        if (t1 == std::string::npos) return false;
        size_t t2 = line.find('\t', t1 + 1);
        if (t2 == std::string::npos || line.find('\t', t2 + 1) != std::string::npos) return false;
        std::string key;
        if (!unescapeKey(line.substr(0, t1), key)) return false;
        if (!keys.insert(key).second) return false;  // duplicate key
        const std::string type = line.substr(t1 + 1, t2 - t1 - 1);
        const std::string value = line.substr(t2 + 1);
        long long v = 0;
        // The number is written anew from v, so "007" is stored as "i:7". The range is that of
        // int, which lets getIntegerForKey narrow the value without a check.
        if (type == "i" && parseInt(value, INT_MIN, INT_MAX, v)) {
            out.emplace(key, "i:" + std::to_string(v));
        } else if (type == "b" && (value == "0" || value == "1")) {
            out.emplace(key, "b:" + value);
        } else {
            // Unknown types end up here as well as bad values. The key stays in its escaped form,
            // so it cannot break the log line apart.
            unreadable.push_back(line.substr(0, t1));
        }
    }
    return true;
}

// Writes one line for each entry, in the map's key order, so equal stores give equal bytes. Key
// "lives" with "i:3" becomes lives, tab, i, tab, 3: character 0 of the value is the type and the
// text from 2 on is the number.
std::string serialize(const std::map<std::string, std::string>& values) {
    std::string body = std::string(kHeader) + "\n";
    for (const auto& kv : values) {
        const std::string& v = kv.second;
        body += escapeKey(kv.first);
        body += '\t';
        body += v.substr(0, 1);
        body += '\t';
        body += v.substr(2);
        body += '\n';
    }
    // The checksum is taken before the trailer is appended and covers the body with its last
    // newline, the same range parseStore checks.
    body += "end " + std::to_string(values.size()) + " " + hex8(checksum(body, body.size())) + "\n";
    return body;
}

enum class ReadResult { Ok, Missing, Error };

// err is set unless the result is Ok. After Error, out may hold the part read so far.
ReadResult readFile(const std::string& path, std::string& out, int& err) {
    out.clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        err = errno;
        return err == ENOENT ? ReadResult::Missing : ReadResult::Error;
    }
    char buf[8192];
    while (true) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal arrived before any byte was read; the call is simply repeated.
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            return ReadResult::Error;
        }
        if (n == 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

// lstat does not follow links, so a dangling symbolic link still counts as a taken name.
bool pathExists(const std::string& p) {
    struct stat st;
    return ::lstat(p.c_str(), &st) == 0;
}

// Moves a corrupt file to "<path>.corrupt-<n>" with the first free n; returns the new name.
std::string moveAside(const std::string& path) {
    for (int n = 1; n < 100000; ++n) {
        const std::string candidate = path + ".corrupt-" + std::to_string(n);
        // link() never replaces an existing file, so a taken name is skipped safely.
        if (::link(path.c_str(), candidate.c_str()) == 0) {
            ::unlink(path.c_str());
            return candidate;
        }
        if (errno == EEXIST) continue;
        // No hard links on this file system: fall back to check-then-rename.
        if (pathExists(candidate)) continue;
        if (::rename(path.c_str(), candidate.c_str()) == 0) return candidate;
        // loadFile puts errno into its message after an empty result, so nothing that may change
        // errno belongs between the failed rename and this return.
        return std::string();
    }
    return std::string();
}

// A bare file name has no parent part and gives ".", so that create_directories gets a usable
// path; "a/b.txt" gives "a".
std::string parentDir(const std::string& path) {
    std::filesystem::path p(path);
    std::filesystem::path parent = p.parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// The last good store, written after the file itself by every flush.
std::string backupName(const std::string& path) { return path + ".bak"; }

// Removes the temporary files left by a crash: the old shared name, and those of processes
// that are gone.
void removeLeftoverTemps(const std::string& path) {
    const std::string legacy = path + ".tmp";
    if (pathExists(legacy)) ::unlink(legacy.c_str());
    removeStaleTemporaries(parentDir(path), std::filesystem::path(path).filename().string());
}

// Writes the store next to the file and renames it over; the old file stays
// whole until the rename.
bool writeStore(const std::string& path, const std::string& data, std::string& error) {
    const std::string dir = parentDir(path);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create " + dir + ": " + ec.message();
        return false;
    }
    return writeFileAtomically(path, data.data(), data.size(), error);
}

}  // namespace

// Loads on first use, so a path set beforehand is read just once. The store keeps ownership; the
// pointer is good until destroyInstance().
UserDefault* UserDefault::getInstance() {
    StoreState& s = state();
    if (!s.instance) {
        s.instance.reset(new UserDefault());
        s.instance->load();
    }
    return s.instance.get();
}

// With a live instance this reloads at once, and load() clears the map first: values set but not
// flushed are dropped, so flush before switching files.
void UserDefault::setFilePath(const std::string& path) {
    StoreState& s = state();
    s.path = path;
    if (s.instance) s.instance->load();
}

const std::string& UserDefault::getFilePath() { return state().path; }

void UserDefault::destroyInstance() { state().instance.reset(); }

void UserDefault::setObservers(SetObserver onSet, FlushObserver onFlush) {
    StoreState& s = state();
    s.onSet = std::move(onSet);
    s.onFlush = std::move(onFlush);
}

void UserDefault::setSaveFailureObserver(SaveFailureObserver onFailure) {
    state().onSaveFailure = std::move(onFailure);
}

namespace {

// Only Corrupt makes load() turn to the backup. After Missing or Unreadable the store stays empty
// and the backup is not read.
enum class LoadResult { Loaded, Missing, Unreadable, Corrupt };

// Reads and checks one store file. One that cannot be read is logged; one that fails its
// check is also moved aside.
LoadResult loadFile(const std::string& path, std::map<std::string, std::string>& values) {
    values.clear();
    std::string text;
    int err = 0;
    switch (readFile(path, text, err)) {
        case ReadResult::Missing:
            return LoadResult::Missing;
        case ReadResult::Error:
            log("settings file %s cannot be read: %s", path.c_str(), std::strerror(err));
            return LoadResult::Unreadable;
        case ReadResult::Ok:
            break;
    }
    std::vector<std::string> unreadable;
    if (parseStore(text, values, unreadable)) {
        for (const std::string& key : unreadable)
            log("settings file %s: the value of %s cannot be read; it reads as its default", path.c_str(),
                key.c_str());
        return LoadResult::Loaded;
    }

    // parseStore may have stored entries before it met the bad line; none of them may survive from
    // a file that failed.
    values.clear();
    const std::string kept = moveAside(path);
    if (!kept.empty()) {
        log("settings file %s is corrupt; kept as %s", path.c_str(), kept.c_str());
    } else {
        log("settings file %s is corrupt; could not move it aside: %s", path.c_str(), std::strerror(errno));
    }
    return LoadResult::Corrupt;
}

}  // namespace

void UserDefault::load() {
    values_.clear();
    const std::string& path = state().path;
    if (path.empty()) return;
    const std::string backup = backupName(path);

    // A temporary file left by a crash before its rename is never the truth.
    removeLeftoverTemps(path);
    removeLeftoverTemps(backup);

    if (loadFile(path, values_) != LoadResult::Corrupt) return;
    if (loadFile(backup, values_) != LoadResult::Loaded) return;

    // The file is whole again at once, so a run that ends before its first flush loses nothing.
    log("settings file %s read from %s", path.c_str(), backup.c_str());
    // A failed restore is only logged: the values are already in memory, and the next flush()
    // writes both files again.
    std::string error;
    if (!writeStore(path, serialize(values_), error))
        log("settings file %s not restored: %s", path.c_str(), error.c_str());
}

int UserDefault::getIntegerForKey(const char* key) { return getIntegerForKey(key, 0); }

// The tag must match, so a key last set as a boolean gives defaultValue. The text after "i:" came
// from to_string, which is why strtol needs no error check here.
int UserDefault::getIntegerForKey(const char* key, int defaultValue) {
    if (!key) return defaultValue;
    auto it = values_.find(key);
    if (it == values_.end() || it->second.compare(0, 2, "i:") != 0) return defaultValue;
    return static_cast<int>(std::strtol(it->second.c_str() + 2, nullptr, 10));
}

bool UserDefault::getBoolForKey(const char* key) { return getBoolForKey(key, false); }

bool UserDefault::getBoolForKey(const char* key, bool defaultValue) {
    if (!key) return defaultValue;
    auto it = values_.find(key);
    if (it == values_.end() || it->second.compare(0, 2, "b:") != 0) return defaultValue;
    return it->second == "b:1";
}

// Replaces the entry whatever its type was. The observer runs after the map is changed, so it sees
// the new value if it reads the key.
void UserDefault::setIntegerForKey(const char* key, int value) {
    if (!key) return;
    values_[key] = "i:" + std::to_string(value);
    if (state().onSet) state().onSet(key, std::to_string(value));
}

// The observer gets "true" or "false", while the entry and the file hold 1 or 0.
void UserDefault::setBoolForKey(const char* key, bool value) {
    if (!key) return;
    values_[key] = value ? "b:1" : "b:0";
    if (state().onSet) state().onSet(key, value ? "true" : "false");
}

// True for either type, so a getter of the other type can still return its default.
bool UserDefault::hasKey(const char* key) const { return key && values_.count(key) != 0; }

// The backup is touched only once the file itself has been written, so a failure in the first step
// leaves the previous backup in place. Both get the same bytes.
void UserDefault::flush() {
    const std::string& path = state().path;
    if (!path.empty()) {
        const std::string data = serialize(values_);
        std::string error, failed;
        if (!writeStore(path, data, error)) failed = path;
        else if (!writeStore(backupName(path), data, error)) failed = backupName(path);
        if (!failed.empty()) {
            log("settings file %s not saved: %s", failed.c_str(), error.c_str());
            if (state().onSaveFailure) state().onSaveFailure(failed, error);
        }
    }
    // Runs for an in-memory store and after a failed save too; it reports that flush() was called,
    // not that data was written.
    if (state().onFlush) state().onFlush();
}

}  // namespace engine
