/*
 * Reads DROMAK_KILL_AT on the first call and keeps the result. Each later call compares its name
 * with the target and counts the matching passes. At the chosen pass it raises SIGKILL.
 */
#include "core/app/kill_point.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace dromak {

namespace {

struct KillTarget {
    std::string name;
    long pass = 1;
    long seen = 0;
    bool armed = false;
};

KillTarget& target()
{
    // The lambda runs once, so setting the environment variable after the first killPoint call has
    // no effect.
    static KillTarget t = [] {
        KillTarget k;
        const char* v = std::getenv("DROMAK_KILL_AT");
        if (!v || !*v) return k;
        k.armed = true;
        k.name = v;
        // The text splits at the last colon, so "a:b:3" means point "a:b", pass 3. A count that is
        // not a number gives 0 from strtol, which becomes 1, so "a:b" means point "a", pass 1.
        const auto colon = k.name.rfind(':');
        if (colon != std::string::npos) {
            k.pass = std::strtol(k.name.c_str() + colon + 1, nullptr, 10);
            if (k.pass < 1) k.pass = 1;
            k.name.resize(colon);
        }
        return k;
    }();
    return t;
}

} // namespace

void killPoint(const char* name)
{
    KillTarget& t = target();
    if (!t.armed || t.name != name) return;
    // seen counts only calls with the target's name. With pass 3, the third matching call raises.
    if (++t.seen == t.pass) std::raise(SIGKILL);
}

} // namespace dromak
