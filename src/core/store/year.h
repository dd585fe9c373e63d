#pragma once

namespace dromak {

class MessagePort;
class Table;
struct SessionState;

// Finds the year directories of the data directory and settles the current accounting year:
// the accounting-period start of the company (first initialisation only), "rok" from the
// command line, the fall-back to the last existing year, and the reminder to open the next
// year in the second half of December.
void UstalRok(Table& firma, SessionState& session, MessagePort& port);

} // namespace dromak
