#pragma once

#include "core/print/register_listing.h"
#include "report/report.h"
#include "report/report_layout.h"

#include <memory>

namespace dromak::report {

// The entries of a register as the rows of a report.
class PozycjeRejestru final : public DataSource {
public:
    explicit PozycjeRejestru(const QList<PozycjaRejestru>& pozycje)
        : m_pozycje(pozycje)
    {
    }
    [[nodiscard]] int rowCount() const override { return int(m_pozycje.size()); }
    [[nodiscard]] QString text(int row, const QString& fieldName) const override;
    [[nodiscard]] double number(int row, const QString& fieldName) const override;

private:
    const QList<PozycjaRejestru>& m_pozycje;
};

// The trip register "EWIDENCJA PRZEBIEGU POJAZDU", A4 landscape. The report reads the data
// and the listing while it is laid out: both must outlive it.
[[nodiscard]] std::unique_ptr<Report> TWexd3(const DaneRejestru& dane, const DataSource& rows,
                                             RegisterListing& listing);

// The statement of operating costs, A4 portrait.
[[nodiscard]] std::unique_ptr<Report> TWexd4(const DaneRejestru& dane, const DataSource& rows,
                                             RegisterListing& listing);

// The printout of the kind the data is for, laid out: page numbers continued and the highest
// remembered in the listing, year totals with the carried values.
[[nodiscard]] Layout UlozRejestr(const DaneRejestru& dane, RegisterListing& listing);

} // namespace dromak::report
