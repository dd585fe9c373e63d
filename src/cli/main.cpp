// dromak-cli: the program's functions without windows, for scripts and bookkeepers.

#include "cli/command_table.h"
#include "core/app/locale.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    dromak::UstawLokalizacje();
    QCoreApplication app(argc, argv);
    return dromak::cli::runTool(QCoreApplication::arguments().mid(1));
}
