#pragma once

#include <QString>
#include <QStringList>

namespace dromak {

// Copies a file so that the target is either the old file or the complete new one, never a
// part: the copy goes to a temporary name beside the target, is forced to disk and then renamed
// over it. A table file of ours is copied through SQLite's backup, which gives a consistent
// copy even while the program has it open. False with the reason in *error when it failed; the
// target is then as it was.
[[nodiscard]] bool copyFileSafely(const QString& from, const QString& to, QString* error = nullptr);

// Why a write or a rename failed, in Polish, from the system's error number.
[[nodiscard]] QString bladZapisu(int errnum);

// Puts the file from in the place of to in one step (rename(2) on one file system): from is
// forced to disk first and the directory after, so that after a crash the name holds either
// the old file or the complete new one. False with the reason in *error; nothing changed then.
[[nodiscard]] bool replaceFile(const QString& from, const QString& to, QString* error = nullptr);
// Removes a table file that was never anyone's (a scratch or staged copy) with its journal:
// left beside a new file of that name, the journal would be taken for that file's unfinished
// write.
void removeScratchTable(const QString& path);

// Why the file at path cannot be taken for a table of this program, in words for the user;
// empty when it can: a plain file (not a link), no unfinished write beside it, SQLite holding
// the engine's metadata table and passing its quick check. Opens it read-only, changes nothing.
[[nodiscard]] QString tableFileProblem(const QString& path);

// Lets SQLite undo an interrupted write whose journal lies beside the table, so the file can
// be replaced without the old journal being played into the new file. True when no journal is
// left.
[[nodiscard]] bool settleJournal(const QString& path);

// Replaces a set of files together, so that a cut leaves either all old files or, once the
// next run finishes the work, all new ones. The new files are staged beside their targets
// under a temporary name; a marker file lists the targets and says whether staging is still
// going on (then a cut means: throw the staged files away) or the swap has begun (then a cut
// means: rename the rest in). Every rename replaces one file in one step, so finishing the
// swap from the marker needs nothing but the staged files themselves.
class FileSetSwap {
public:
    // marker: the path of the marker file, in a directory that holds the targets.
    explicit FileSetSwap(QString marker);

    // Finishes or rolls back a swap that a previous run left behind; true when there was none
    // or it is settled now.
    static bool recover(const QString& marker);

    // Records the targets about to be staged (staging begins).
    [[nodiscard]] bool begin(const QStringList& targets, QString* error = nullptr);
    // Copies from into the staged name of target (a copy checked by the caller beforehand).
    [[nodiscard]] bool stage(const QString& from, const QString& target, QString* error = nullptr);
    // Swaps every staged file in and removes the marker.
    [[nodiscard]] bool commit(QString* error = nullptr);
    // Throws the staged files away and removes the marker; the targets stay as they were.
    void rollback();

    [[nodiscard]] static QString stagedName(const QString& target);

private:
    QString m_marker;
    QStringList m_targets;
};

} // namespace dromak
