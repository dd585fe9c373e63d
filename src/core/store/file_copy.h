#pragma once

#include <QString>

namespace dromak {

// Copies a file so that the target is either the old file or the complete new one, never a
// part: the copy goes to a temporary name beside the target, is forced to disk and then renamed
// over it. A table file of ours is copied through SQLite's backup, which gives a consistent
// copy even while the program has it open. False with the reason in *error when it failed; the
// target is then as it was.
[[nodiscard]] bool copyFileSafely(const QString& from, const QString& to, QString* error = nullptr);

// Puts the file from in the place of to in one step (rename(2) on one file system): from is
// forced to disk first and the directory after, so that after a crash the name holds either
// the old file or the complete new one. False with the reason in *error; nothing changed then.
[[nodiscard]] bool replaceFile(const QString& from, const QString& to, QString* error = nullptr);

} // namespace dromak
