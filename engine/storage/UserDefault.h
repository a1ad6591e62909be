#pragma once
#include <functional>
#include <map>
#include <string>

namespace engine {

// Key-value settings store of integers and booleans, kept in one file and its backup.
// flush() writes a temporary file of its own ("<file>.tmp-<pid>"), syncs it and renames it
// over the old one, then writes the backup ("<file>.bak") the same way; loading removes
// the temporary files left by processes that are gone.
// A missing file reads as empty. A value that does not read as its type is left out
// (its key reads as the default) and logged; the rest of the file is kept. A file that
// fails its check is moved aside (".corrupt-<n>") and logged, and the store is read from
// the backup, which is then written back as the file; only when the backup is unusable
// too (moved aside the same way) does the store read as empty.
class UserDefault {
public:
    static UserDefault* getInstance();
    // Points the store at a file (loads it). An empty path gives an in-memory store.
    static void setFilePath(const std::string& path);
    static const std::string& getFilePath();
    // Drops the instance (tests); the next getInstance() loads the file again.
    static void destroyInstance();

    int getIntegerForKey(const char* key);
    int getIntegerForKey(const char* key, int defaultValue);
    bool getBoolForKey(const char* key);
    bool getBoolForKey(const char* key, bool defaultValue);
    void setIntegerForKey(const char* key, int value);
    void setBoolForKey(const char* key, bool value);
    bool hasKey(const char* key) const;
    void flush();

    // Observers for the trace: called on each set (value as text) and on flush.
    using SetObserver = std::function<void(const std::string& key, const std::string& value)>;
    using FlushObserver = std::function<void()>;
    static void setObservers(SetObserver onSet, FlushObserver onFlush);
    // Called with the file and the reason each time a flush fails to write it (the failure is
    // logged as well); the values stay in memory.
    using SaveFailureObserver = std::function<void(const std::string& file, const std::string& error)>;
    static void setSaveFailureObserver(SaveFailureObserver onFailure);

    // All entries, for checks ("i:<n>" or "b:<0|1>").
    const std::map<std::string, std::string>& entries() const { return values_; }

private:
    UserDefault() = default;
    void load();
    std::map<std::string, std::string> values_;
};

}  // namespace engine
