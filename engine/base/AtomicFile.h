#pragma once
#include <cstddef>
#include <string>

namespace engine {

// Writes a file whole or not at all: the data goes to a temporary file of the writer's own
// beside it ("<path>.tmp-<pid>"), is synced, and is renamed over `path`; the folder is synced
// after. A reader, or a run after a kill, sees the old file or the new one, never a part.
// A path that names something other than a regular file (a device, a FIFO, a folder) is
// refused. On failure the temporary file is removed, `path` is untouched and `error` says why.
bool writeFileAtomically(const std::string& path, const void* data, size_t size, std::string& error);

// Removes the temporary files of writes whose process is gone: every "NAME.tmp-<pid>" in
// `dir`, or, with a file name given, only those of that file ("NAME" equal to it).
// Temporary files of running processes (this one included) are kept.
void removeStaleTemporaries(const std::string& dir, const std::string& fileName = std::string());

}  // namespace engine
