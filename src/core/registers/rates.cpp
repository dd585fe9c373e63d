#include "core/registers/rates.h"

#include "core/store/table.h"

namespace dromak {

double stawkaNaDzien(Table& stawki, const QString& data, qint64 pojemnosc)
{
    if (!stawki.isOpen()) return 0.0;
    const QString column = pojemnosc <= 900 ? QStringLiteral("STAWKA1") : QStringLiteral("STAWKA2");
    stawki.last();
    if (stawki.isEmpty()) return 0.0;
    const Field date = stawki.field(QStringLiteral("DATA"));
    while (!stawki.bof()) {
        if (data < date.asString())
            stawki.prior();
        else
            break;
    }
    return stawki.field(column).asDouble();
}

} // namespace dromak
