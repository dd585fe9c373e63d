#pragma once

namespace dromak {

class Table;

// Copies every record of the source file into the target, whatever the source cursor's filter,
// range, index or master: a record whose primary key the target already holds replaces it, the
// others are appended. Fields are matched by name; auto-increment values travel with the
// records. One transaction on the target; raises StoreError and leaves the target unchanged
// when anything fails.
void batchAppendUpdate(Table& source, Table& target);

} // namespace dromak
