#pragma once

#include "core/app/app_context.h"
#include "core/app/clock.h"
#include "support/scripted_ports.h"

#include <QDate>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace dromak::testing {

// A fresh working directory in a temporary folder, installed the way users get theirs, with a
// scripted user, a progress recorder and a clock set to a fixed day.
class DataDir {
public:
    explicit DataDir(QDate today = QDate(2019, 3, 5), const QString& year = QStringLiteral("2019"));
    DataDir(const DataDir&) = delete;
    DataDir& operator=(const DataDir&) = delete;

    // The directory, ending with "/".
    [[nodiscard]] const QString& path() const { return m_path; }
    [[nodiscard]] QString file(const QString& relative) const { return m_path + relative; }
    [[nodiscard]] QString yearTable(const QString& table, const QString& year = QStringLiteral("2019")) const;

    // A context working in this directory, as the program started there with these arguments
    // (today already set); a second call replaces the first.
    AppContext& context(const QStringList& arguments = {});
    // The context with its data module initialised.
    TDANE& dane(const QStringList& arguments = {});

    ScriptedMessagePort port;
    RecordingProgressPort progress;
    FixedClock clock;

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<AppContext> m_context;
};

} // namespace dromak::testing
