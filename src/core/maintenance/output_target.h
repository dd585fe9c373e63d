#pragma once

#include <QByteArray>
#include <QString>

namespace dromak {

struct SessionState;

// Files the program writes for the user (printouts, PDF documents, exports) never replace the
// program's own data. Why the file may not be such an output, empty when it may: a table file,
// structure file or journal in the working directory or the data directory, anything inside a
// year directory, "BAZA" or the archive directory. Relative paths and links are resolved first,
// so no way of writing the name gets past it.
[[nodiscard]] QString odmowaPlikuWyjsciowego(const SessionState& session, const QString& plik);

// The path as the file system resolves it: absolute, links followed (also a link whose target
// does not exist yet), "." and ".." gone, even when its last parts do not exist.
[[nodiscard]] QString rozwiazanaSciezka(const QString& path);

// Writes the whole file or nothing: the bytes go to a temporary file beside it, which replaces
// the file only once every byte and the final flush are on disk; a file that was there stays
// as it was when anything fails. A device or pipe (no file to replace) is written directly, and
// a short write there is an error too. False with the Polish reason in *blad.
[[nodiscard]] bool zapiszPlikWyjsciowy(const QString& plik, const QByteArray& dane, QString* blad);


} // namespace dromak
