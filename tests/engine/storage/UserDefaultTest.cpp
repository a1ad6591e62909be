/*
 * Exercises the key-value settings store against real files in a fresh temporary directory. The
 * fixture resets the process-wide state (instance, path, observers, log sink) around each test, so
 * values do not carry over. A typical test puts a file on disk, either through flush() or by hand
 * with a computed trailer, then drops the instance so that the next getInstance() has to load it,
 * and compares the entries, the bytes on disk and the captured log lines. Together the tests pin
 * down round trips, damaged files and backups, single unreadable values, leftovers of interrupted
 * saves and failed saves.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <zlib.h>

#include <climits>
#include <filesystem>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/storage/UserDefault.h"
#include "harness/TextFile.h"

using engine::UserDefault;
namespace fs = std::filesystem;

namespace {

using textfile::readText;
using textfile::writeText;

// Each test starts with path_ naming a settings file that does not exist yet. logLines_ collects
// what the engine logs meanwhile, so a test can assert silence as well as messages.
class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template has to be a writable array. If it
        // fails, the ASSERT leaves SetUp and the test body does not run.
        char tmpl[] = "/tmp/pemo-settings-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        path_ = dir_ + "/settings";
        // The sink captures this, so TearDown has to unset it before the fixture object goes away.
        engine::setLogSink([this](const std::string& line) { logLines_.push_back(line); });
        // Dropped before the path changes, because setFilePath() makes a live instance load the
        // new file.
        UserDefault::destroyInstance();
        UserDefault::setObservers(nullptr, nullptr);
        UserDefault::setFilePath(path_);
    }
    void TearDown() override {
        UserDefault::destroyInstance();
        UserDefault::setFilePath("");
        UserDefault::setObservers(nullptr, nullptr);
        engine::setLogSink(nullptr);
        // With an error_code, a failed cleanup is ignored instead of throwing out of TearDown.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    // Drops the store and reads the file again, as a new run would.
    UserDefault* reopen() {
        // Pointers taken earlier are dead after this call, so callers must use the returned one.
        // Nothing is flushed on the way: values set since the last flush are lost.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    // A good file with a few entries, as flush() writes it.
    std::string writeGoodFile() {
        // Several tests depend on exactly these three entries: they look for 15, 2 and true, and
        // for the "end 3 " that they put in the trailer. The instance is destroyed before
        // returning, so the next use loads from disk.
        UserDefault* ud = UserDefault::getInstance();
        ud->setIntegerForKey("money", 15);
        ud->setIntegerForKey("language", 2);
        ud->setBoolForKey("firstSetting", true);
        ud->flush();
        UserDefault::destroyInstance();
        return readText(path_);
    }

    // A file of the given entry lines ("key\ttype\tvalue") with a trailer that passes the check.
    static std::string sealed(const std::vector<std::string>& lines) {
        // The header line is part of the checksummed text. The trailer is not: it holds the number
        // of entry lines and the CRC-32 of every byte before it.
        std::string body = "pemo-settings 1\n";
        for (const auto& l : lines) body += l + "\n";
        char crc[16];
        // crc32 returns an unsigned long, hence the l in the format. Zero padding fixes the field
        // at eight digits, so a checksum of 0x1a2b is written as 00001a2b.
        std::snprintf(crc, sizeof crc, "%08lx",
                      crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        return body + "end " + std::to_string(lines.size()) + " " + crc + "\n";
    }

    // Damaged forms of a good file that fail its check.
    static std::vector<std::pair<std::string, std::string>> damagedForms(const std::string& good) {
        // Searching from the back finds the trailer even if an entry held the same text.
        const size_t trailer = good.rfind("end ");
        // Changes the first match only and does not recompute the checksum, so an edited body no
        // longer agrees with its trailer. The text must occur in good: otherwise find() gives npos
        // and replace() throws.
        auto replaced = [&](const std::string& from, const std::string& to) {
            std::string s = good;
            s.replace(s.find(from), from.size(), to);
            return s;
        };
        // Each newline becomes two bytes, so the body differs from the one the checksum was taken
        // over although it reads the same as text.
        std::string crlf;
        for (char ch : good) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        // The forms hit different parts of the check. 16 instead of 15 is still a fine integer, so
        // only the checksum can catch it; "count off" leaves body and checksum intact and only
        // claims 4 entries where there are 3; the mid-line cut ends in "mon".
        return {
            {"garbage", "\x01\x02 not a settings file \xff\n"},
            {"empty", ""},
            {"value changed", replaced("money\ti\t15", "money\ti\t16")},
            {"value unreadable", replaced("money\ti\t15", "money\ti\t1x")},
            {"truncated before trailer", good.substr(0, trailer)},
            {"truncated mid-line", good.substr(0, good.find("money") + 3)},
            {"trailer without newline", good.substr(0, good.size() - 1)},
            {"line after trailer", good + "money\ti\t1\n"},
            {"wrong version", replaced("pemo-settings 1", "pemo-settings 9")},
            {"count off", replaced("end 3 ", "end 4 ")},
            {"crlf line ends", crlf},
        };
    }

    // Picks out the corruption reports in the order they were logged. The "read from" line that a
    // restore adds is left out, so tests that care about it compare logLines_ itself.
    std::vector<std::string> corruptLogs() const {
        std::vector<std::string> out;
        for (const auto& l : logLines_)
            if (l.find("is corrupt") != std::string::npos) out.push_back(l);
        return out;
    }

    // path_ is dir_ plus "/settings". The names of the backup, temporary and set-aside files are
    // path_ with a suffix added.
    std::string dir_, path_;
    std::vector<std::string> logLines_;
};

TEST_F(UserDefaultTest, RoundTripsAcrossInstances) {
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("money", 42);
    ud->setIntegerForKey("neg", -7);
    ud->setIntegerForKey("max", INT_MAX);
    ud->setIntegerForKey("min", INT_MIN);
    ud->setBoolForKey("xmas", true);
    ud->setBoolForKey("isSetting", false);
    ud->setIntegerForKey("mission_3.mp3", 1);
    // A raw tab or newline in a key would break the line format, where tabs part the fields and a
    // newline ends the entry. The key comes back only if writing escapes such characters and
    // reading undoes it.
    ud->setIntegerForKey("odd\tkey\nwith\\escapes\r", 9);
    ud->setIntegerForKey("money", 43);  // overwrite
    // This is a copy, so it stays usable after reopen() destroys the instance it came from.
    const auto before = ud->entries();
    ud->flush();

    // rfind with a start position of 0 can match only at the very beginning, so a result of 0
    // means that the file starts with the header.
    EXPECT_EQ(readText(path_).rfind("pemo-settings 1\n", 0), 0u);
    EXPECT_FALSE(fs::exists(path_ + ".tmp"));
    EXPECT_FALSE(fs::exists(path_ + ".tmp-" + std::to_string(getpid())));
    // One flush writes the file and an identical backup, and leaves no temporary file of either
    // behind.
    EXPECT_EQ(readText(path_ + ".bak"), readText(path_));
    EXPECT_FALSE(fs::exists(path_ + ".bak.tmp-" + std::to_string(getpid())));

    ud = reopen();
    EXPECT_EQ(ud->entries(), before);
    EXPECT_EQ(ud->getIntegerForKey("money"), 43);
    EXPECT_EQ(ud->getIntegerForKey("neg"), -7);
    EXPECT_EQ(ud->getIntegerForKey("max"), INT_MAX);
    EXPECT_EQ(ud->getIntegerForKey("min"), INT_MIN);
    EXPECT_TRUE(ud->getBoolForKey("xmas"));
    EXPECT_TRUE(ud->hasKey("isSetting"));
    // The default is the opposite of the stored value, so a lost entry would show up as true.
    EXPECT_FALSE(ud->getBoolForKey("isSetting", true));
    EXPECT_EQ(ud->getIntegerForKey("odd\tkey\nwith\\escapes\r"), 9);
    // entries() gives a type letter, a colon and the value: true is "b:1" and -7 is "i:-7".
    EXPECT_EQ(ud->entries().at("xmas"), "b:1");
    EXPECT_EQ(ud->entries().at("neg"), "i:-7");
    EXPECT_TRUE(corruptLogs().empty());
}

TEST_F(UserDefaultTest, UnflushedChangesAreNotSaved) {
    writeGoodFile();
    // 99 exists only in memory. Destroying the instance does not write it, so the new instance
    // reads the 15 from disk.
    UserDefault::getInstance()->setIntegerForKey("money", 99);
    EXPECT_EQ(reopen()->getIntegerForKey("money"), 15);
}

TEST_F(UserDefaultTest, MissingFileReadsEmptyAndFlushCreatesParents) {
    const std::string nested = dir_ + "/a/b/settings";
    UserDefault::setFilePath(nested);
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_TRUE(ud->entries().empty());
    // A file that is not there is no error and logs nothing, whereas a file of zero bytes counts
    // as damaged.
    EXPECT_TRUE(logLines_.empty());
    ud->setIntegerForKey("menuIdx", 3);
    // Neither a nor a/b exists yet, so the flush has to create both before it can write.
    ud->flush();
    EXPECT_TRUE(fs::is_regular_file(nested));
    EXPECT_EQ(reopen()->getIntegerForKey("menuIdx"), 3);
}

TEST_F(UserDefaultTest, SetFilePathReloadsLiveInstance) {
    writeGoodFile();
    UserDefault::setFilePath(dir_ + "/other");
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("money", 1);
    // The instance stays the same and ud stays valid, but its contents are replaced: the unflushed
    // 1 goes and the 15 from path_ is loaded.
    UserDefault::setFilePath(path_);
    EXPECT_EQ(ud->getIntegerForKey("money"), 15);
    EXPECT_EQ(UserDefault::getFilePath(), path_);
}

// A damaged file with no usable backup: both are moved aside, each logged once, and the store
// reads as empty.
TEST_F(UserDefaultTest, DamagedFilesWithNoUsableBackupAreKeptAsideAndReadEmpty) {
    const std::string good = writeGoodFile();
    // damagedForms() searches for this text, so a change in the file format stops the test here
    // with a clear message.
    ASSERT_NE(good.find("money\ti\t15\n"), std::string::npos);
    for (const auto& form : damagedForms(good)) {
        for (bool backupDamaged : {false, true}) {
            SCOPED_TRACE(form.first + (backupDamaged ? ", backup damaged too" : ", no backup"));
            std::error_code ec;
            // Frees number 1 again. With the copies of the previous round still there, the next
            // damaged file would get a higher number and the names expected below would not match.
            fs::remove(path_ + ".corrupt-1", ec);
            fs::remove(path_ + ".bak.corrupt-1", ec);
            logLines_.clear();
            writeText(path_, form.second);
            // writeGoodFile() left a good .bak, so the case without a backup has to delete it, or
            // the store would be restored from it.
            if (backupDamaged) writeText(path_ + ".bak", form.second);
            else fs::remove(path_ + ".bak", ec);

            UserDefault* ud = reopen();
            EXPECT_TRUE(ud->entries().empty());
            EXPECT_EQ(ud->getIntegerForKey("money"), 0);
            EXPECT_FALSE(fs::exists(path_));
            EXPECT_FALSE(fs::exists(path_ + ".bak"));
            EXPECT_EQ(readText(path_ + ".corrupt-1"), form.second);
            std::vector<std::string> want = {"settings file " + path_ + " is corrupt; kept as " + path_ + ".corrupt-1"};
            if (backupDamaged) {
                EXPECT_EQ(readText(path_ + ".bak.corrupt-1"), form.second);
                want.push_back("settings file " + path_ + ".bak is corrupt; kept as " + path_ + ".bak.corrupt-1");
            }
            // The order counts too: the settings file is reported first, then its backup.
            EXPECT_EQ(corruptLogs(), want);

            // The next run finds no file and logs nothing more.
            logLines_.clear();
            EXPECT_TRUE(reopen()->entries().empty());
            EXPECT_TRUE(logLines_.empty());
        }
    }
}

// A damaged file is read from its backup, kept aside, and made whole again at once, so that
// the next run reads it even without a flush in between.
TEST_F(UserDefaultTest, ADamagedFileIsReadFromItsBackup) {
    const std::string good = writeGoodFile();
    // Taken as a copy, since the instance is destroyed right after to make the loop start from
    // disk.
    const auto values = UserDefault::getInstance()->entries();
    UserDefault::destroyInstance();
    ASSERT_EQ(values.size(), 3u);
    for (const auto& form : damagedForms(good)) {
        SCOPED_TRACE(form.first);
        std::error_code ec;
        fs::remove(path_ + ".corrupt-1", ec);
        logLines_.clear();
        writeText(path_, form.second);

        EXPECT_EQ(reopen()->entries(), values);
        EXPECT_EQ(readText(path_ + ".corrupt-1"), form.second);
        EXPECT_EQ(readText(path_), good);
        EXPECT_EQ(readText(path_ + ".bak"), good);
        // Compares the whole log, so any further line fails the test. The damage is reported
        // before the restore.
        EXPECT_EQ(logLines_, (std::vector<std::string>{
                                 "settings file " + path_ + " is corrupt; kept as " + path_ + ".corrupt-1",
                                 "settings file " + path_ + " read from " + path_ + ".bak"}));

        logLines_.clear();
        EXPECT_EQ(reopen()->entries(), values);
        EXPECT_TRUE(logLines_.empty());
    }

    // A missing file is a first run: the backup is not read.
    fs::remove(path_);
    EXPECT_TRUE(reopen()->entries().empty());
}

// A value that does not read as its type in a file that passes its check: that key reads as
// its default, every other entry is kept, the file stays, and the next flush drops the line.
TEST_F(UserDefaultTest, AnUnreadableValueFallsBackToItsDefaultAlone) {
    // Listed in key order, the order in which flush() writes, so that sealed(kept) can be compared
    // with the flushed file byte for byte.
    const std::vector<std::string> kept = {"firstSetting\tb\t1", "history\ti\t3", "money\ti\t15"};
    const std::map<std::string, std::string> keptValues = {
        {"firstSetting", "b:1"}, {"history", "i:3"}, {"money", "i:15"}};
    // 2147483648 and -2147483649 lie one past either end of a 32-bit int. The key column holds the
    // name as the log shows it, which for the last case is the escaped form, a backslash and a t
    // rather than a tab.
    const struct { const char* line; const char* key; } cases[] = {
        {"bad\ti\tabc", "bad"},        {"bad\ti\t", "bad"},           {"bad\ti\t-", "bad"},
        {"bad\ti\t1.5", "bad"},        {"bad\ti\t 5", "bad"},         {"bad\ti\t2147483648", "bad"},
        {"bad\ti\t-2147483649", "bad"}, {"bad\ti\t0x10", "bad"},       {"bad\tb\t2", "bad"},
        {"bad\tb\ttrue", "bad"},       {"bad\tb\t", "bad"},           {"bad\tf\t1.5", "bad"},
        {"odd\\tkey\ti\tx", "odd\\tkey"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> lines = kept;
        // The bad line goes between good ones, so entries both before and after it have to
        // survive. The trailer is computed with it included: its count is 4 and its checksum
        // matches.
        lines.insert(lines.begin() + 1, c.line);
        const std::string text = sealed(lines);
        writeText(path_, text);
        logLines_.clear();

        UserDefault* ud = reopen();
        EXPECT_EQ(ud->entries(), keptValues);
        EXPECT_FALSE(ud->hasKey("bad"));
        EXPECT_EQ(ud->getIntegerForKey("bad", 4), 4);
        EXPECT_TRUE(ud->getBoolForKey("bad", true));
        EXPECT_EQ(logLines_, std::vector<std::string>{"settings file " + path_ + ": the value of " + c.key +
                                                      " cannot be read; it reads as its default"});
        EXPECT_EQ(readText(path_), text);
        EXPECT_FALSE(fs::exists(path_ + ".corrupt-1"));

        // Nothing was set since loading, yet the flush still writes the file, now with three lines
        // and a count of 3.
        ud->flush();
        logLines_.clear();
        EXPECT_EQ(reopen()->entries(), keptValues);
        EXPECT_TRUE(logLines_.empty());
        EXPECT_EQ(readText(path_), sealed(kept));
    }

    // A line that is not key, type and value, or a key given twice, still sets the file aside.
    for (const char* line : {"bad 5", "bad\ti", "bad\ti\t1\t2", "b\\ad\ti\t1", "money\ti\t16", "money\tb\tx"}) {
        SCOPED_TRACE(line);
        std::error_code ec;
        fs::remove(path_ + ".corrupt-1", ec);
        // With no backup to restore from, empty entries mean that the whole file was refused.
        fs::remove(path_ + ".bak", ec);
        std::vector<std::string> lines = kept;
        // Two of these lines repeat money, once with a readable value and once without. The second
        // shows that a repeated key is refused even where an unreadable value alone would be
        // excused.
        lines.push_back(line);
        writeText(path_, sealed(lines));
        EXPECT_TRUE(reopen()->entries().empty());
        EXPECT_TRUE(fs::exists(path_ + ".corrupt-1"));
    }
}

// Numbers 1 and 2 are taken, so the junk has to become .corrupt-3, and the two older copies keep
// their contents.
TEST_F(UserDefaultTest, CorruptCopyTakesFirstFreeNumber) {
    writeText(path_ + ".corrupt-1", "older");
    writeText(path_ + ".corrupt-2", "old");
    writeText(path_, "junk\n");
    EXPECT_TRUE(UserDefault::getInstance()->entries().empty());
    EXPECT_EQ(readText(path_ + ".corrupt-1"), "older");
    EXPECT_EQ(readText(path_ + ".corrupt-2"), "old");
    EXPECT_EQ(readText(path_ + ".corrupt-3"), "junk\n");

    // After a corrupt start the store still saves normally.
    UserDefault::getInstance()->setBoolForKey("hasRun", true);
    UserDefault::getInstance()->flush();
    EXPECT_TRUE(reopen()->getBoolForKey("hasRun"));
}

// A crash after the temporary file was written but before the rename.
TEST_F(UserDefaultTest, LeftoverTmpFromCrashIsIgnored) {
    const std::string good = writeGoodFile();
    const struct { const char* name; std::string tmp; } cases[] = {
        {"garbage", "\x7f partial"},
        {"partial new store", good.substr(0, good.size() / 2)},
        {"complete new store", [&] {
             std::string s = good;
             // The 10 is the length of the text replaced: 5 for money, 1 for each tab, 1 for the i
             // and 2 for 15.
             s.replace(s.find("money\ti\t15"), 10, "money\ti\t99");
             return s;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeText(path_ + ".tmp", c.tmp);
        UserDefault* ud = reopen();
        EXPECT_EQ(ud->getIntegerForKey("money"), 15);
        EXPECT_EQ(ud->getIntegerForKey("language"), 2);
        EXPECT_TRUE(ud->getBoolForKey("firstSetting"));
        // Opening the store deletes the leftover rather than just passing over it, and does not
        // touch the settings file.
        EXPECT_FALSE(fs::exists(path_ + ".tmp"));
        EXPECT_EQ(readText(path_), good);
        EXPECT_TRUE(corruptLogs().empty());
    }
}

// Another process's save in progress is left alone; a dead one's leftover goes.
TEST_F(UserDefaultTest, OnlyTheTemporaryFilesOfProcessesThatAreGoneAreRemoved) {
    const std::string good = writeGoodFile();
    const pid_t child = fork();
    // _exit skips the exit handlers and the buffered output copied from the parent, so the child
    // leaves no trace in the test run.
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child remains as a zombie and its process id still counts
    // as in use.
    waitpid(child, nullptr, 0);
    const std::string dead = path_ + ".tmp-" + std::to_string(child);
    // The parent of this process stands in for another program that is busy saving.
    const std::string alive = path_ + ".tmp-" + std::to_string(getppid());
    // This suffix is no process id, so the file cannot be tied to a process that has ended and has
    // to stay.
    const std::string other = path_ + ".tmp-notapid";
    const std::string deadBackup = path_ + ".bak.tmp-" + std::to_string(child);
    for (const std::string& f : {dead, alive, other, deadBackup}) writeText(f, "half a save");
    UserDefault* ud = reopen();
    EXPECT_EQ(ud->getIntegerForKey("money"), 15);
    EXPECT_FALSE(fs::exists(dead));
    EXPECT_FALSE(fs::exists(deadBackup));
    EXPECT_EQ(readText(alive), "half a save");
    EXPECT_TRUE(fs::exists(other));
    // A save writes to the temporary name that carries its own process id, so it cannot disturb
    // the file of the other process.
    ud->setIntegerForKey("money", 16);
    ud->flush();
    EXPECT_EQ(readText(alive), "half a save");
    EXPECT_EQ(reopen()->getIntegerForKey("money"), 16);
    fs::remove(alive);
    fs::remove(other);
}

TEST_F(UserDefaultTest, FailedFlushKeepsOldFileAndValues) {
    const std::string good = writeGoodFile();
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("money", 99);
    // The temporary file's name is taken by a directory, so it cannot be written.
    fs::create_directory(path_ + ".tmp-" + std::to_string(getpid()));
    logLines_.clear();
    ud->flush();
    EXPECT_EQ(readText(path_), good);
    EXPECT_EQ(readText(path_ + ".bak"), good);  // the backup is never newer than the file
    EXPECT_EQ(ud->getIntegerForKey("money"), 99);
    // A failed flush is reported by one log line, and the new value stays in memory.
    ASSERT_EQ(logLines_.size(), 1u);
    EXPECT_NE(logLines_[0].find("not saved"), std::string::npos);

    // A flush into a directory below a regular file fails the same way.
    UserDefault::setFilePath(path_ + "/below-a-file/settings");
    // Cleared after the path change, so the count below covers only the set and the flush.
    logLines_.clear();
    UserDefault::getInstance()->setIntegerForKey("money", 5);
    UserDefault::getInstance()->flush();
    EXPECT_EQ(logLines_.size(), 1u);
    EXPECT_EQ(readText(path_), good);
}

TEST_F(UserDefaultTest, DefaultsForMissingAndMistypedKeys) {
    UserDefault* ud = UserDefault::getInstance();
    EXPECT_EQ(ud->getIntegerForKey("never"), 0);
    EXPECT_FALSE(ud->getBoolForKey("never"));
    EXPECT_EQ(ud->getIntegerForKey("never", 7), 7);
    EXPECT_TRUE(ud->getBoolForKey("never", true));
    EXPECT_FALSE(ud->hasKey("never"));

    ud->setBoolForKey("flag", true);
    ud->setIntegerForKey("count", 1);
    // A stored value is not converted between types: true read as an integer gives the caller's
    // default, here 0 and then -1, and not 1.
    EXPECT_EQ(ud->getIntegerForKey("flag"), 0);
    EXPECT_EQ(ud->getIntegerForKey("flag", -1), -1);
    EXPECT_FALSE(ud->getBoolForKey("count"));
    EXPECT_TRUE(ud->getBoolForKey("count", true));

    // Changing a key's type replaces the value.
    ud->setIntegerForKey("flag", 4);
    EXPECT_EQ(ud->getIntegerForKey("flag"), 4);
    EXPECT_FALSE(ud->getBoolForKey("flag"));
}

TEST_F(UserDefaultTest, ObserversSeeSetsAndFlushes) {
    std::vector<std::string> seen;
    // The observer receives the value as text. Booleans arrive as true and false, not as the 1 and
    // 0 used in the file.
    UserDefault::setObservers([&](const std::string& k, const std::string& v) { seen.push_back(k + "=" + v); },
                              [&] { seen.push_back("flush"); });
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("money", 5);
    ud->setBoolForKey("xmas", true);
    ud->setBoolForKey("xmas", false);
    ud->flush();
    EXPECT_EQ(seen, (std::vector<std::string>{"money=5", "xmas=true", "xmas=false", "flush"}));
}

TEST_F(UserDefaultTest, EmptyPathIsInMemory) {
    UserDefault::setFilePath("");
    int flushes = 0;
    UserDefault::setObservers(nullptr, [&] { ++flushes; });
    UserDefault* ud = UserDefault::getInstance();
    ud->setIntegerForKey("money", 8);
    ud->flush();
    // The flush observer is called even though nothing reaches the disk, as the empty directory
    // below shows.
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(ud->getIntegerForKey("money"), 8);
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_TRUE(reopen()->entries().empty());
}

}  // namespace
