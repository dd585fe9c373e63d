#pragma once

#include <QString>

namespace dromak {

// Sample vehicles, trips, costs and dictionary texts for trying the program out (and for
// measuring it on a realistic amount of data). Entries are spread over the year's months with
// rates and values as the entry rules give them. Written into the year's tables of a working
// directory made by installWorkingDirectory; nothing is written when the vehicle table already
// holds vehicles.
struct DemoSize {
    int vehicles = 2;
    int tripsPerVehicle = 60;
    int costsPerVehicle = 24;
};

[[nodiscard]] bool fillDemoData(const QString& katalogDanych, const QString& year, const DemoSize& size,
                                QString* error = nullptr);

} // namespace dromak
