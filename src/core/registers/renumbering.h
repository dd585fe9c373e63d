#pragma once

#include "core/registers/register_commands.h"

namespace dromak {

class TDANE;

// Gives the entries of every unposted month of the current vehicle, however many, new
// consecutive numbers in date order, month by month, after the highest number of the last
// posted month. Entries of posted months keep theirs; an entry whose new number an entry of a
// posted month holds keeps its old number ("Błąd zapisu"). The new numbers are written in one
// transaction; whatever way the run ends, the second cursor gets back its order and filter.
void Przenumeruj(TDANE& dane, Rejestr r);

// Sets the rate of every trip of the trip view (the selected month, or all months) to the rate
// the rate table gives for its date today, recomputing its value; trips whose rate matches are
// left alone. The view then stands after its last trip.
void Aktualizacjastawekwewidencji(TDANE& dane);

} // namespace dromak
