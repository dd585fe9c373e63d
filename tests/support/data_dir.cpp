/*
 * Sets up a fresh temporary working directory installed for a given year, then builds application
 * contexts over it that share the fixture's port, progress and clock. context() replaces any
 * earlier context, and dane() builds its data module from a new one.
 */
#include "support/data_dir.h"

#include "core/app/data_module.h"
#include "core/app/installation.h"
#include "core/app/utils.h"
#include "core/store/catalog.h"

#include <QDir>

#include <gtest/gtest.h>

namespace dromak::testing {

DataDir::DataDir(QDate today, const QString& year)
    : clock(today)
    // No underscore in the path: "dr=" reads underscores as spaces.
    , m_dir(QDir::tempPath() + QStringLiteral("/dromak-XXXXXX"))
{
    if (!m_dir.isValid()) throw std::runtime_error("no temporary directory");
    m_path = m_dir.path() + u'/';
    QString error;
    if (!installWorkingDirectory(m_path, year, &error)) throw std::runtime_error(error.toStdString());
}

QString DataDir::yearTable(const QString& table, const QString& year) const
{
    return katalog::yearTablePath(m_path, year, table);
}

AppContext& DataDir::context(const QStringList& arguments)
{
    // Resetting first destroys the previous context before the new one is constructed, so the two
    // never exist together.
    m_context.reset();
    m_context = std::make_unique<AppContext>(port, progress, clock, arguments, QStringLiteral(DROMAK_TEST_BIN_DIR),
                                             m_path);
    UstawDzisiaj(m_context->state, clock);
    return *m_context;
}

TDANE& DataDir::dane(const QStringList& arguments)
{
    return context(arguments).createDANE();
}

} // namespace dromak::testing
