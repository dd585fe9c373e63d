#pragma once

namespace dromak {

// A place in a long write where the process may be killed on purpose, so that tests can prove
// that whatever is on disk after a kill there is whole. The environment variable
// DROMAK_KILL_AT names the point ("name", or "name:N" for its N-th pass, counted from 1); when
// the process reaches it, it ends itself with SIGKILL, as the user's kill -9 or a power cut
// would. Without the variable a point costs one cached lookup.
void killPoint(const char* name);

} // namespace dromak
