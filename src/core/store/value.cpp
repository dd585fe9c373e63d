/*
 * Orders two stored values for key comparison and returns -1, 0 or 1. Empty values come before
 * numbers, and numbers come before text. Numbers compare by value across the whole and floating
 * kinds. Text compares by whole code points.
 */
#include "core/store/value.h"

namespace dromak {

namespace {

int rank(const Value& v)
{
    if (isNull(v)) return 0;
    if (std::holds_alternative<QString>(v)) return 2;
    return 1;
}

char32_t foldAscii(char32_t c)
{
    return (c >= U'A' && c <= U'Z') ? c + 32 : c;
}

// Code-point order, which is the byte order of the UTF-8 the files hold.
int compareText(const QString& a, const QString& b, bool nocase)
{
    auto ia = a.begin(), ib = b.begin();
    const auto ea = a.end(), eb = b.end();
    auto nextCp = [](QString::const_iterator& it, QString::const_iterator end) -> char32_t {
        const char16_t u = it->unicode();
        ++it;
        // A surrogate pair becomes one code point, so U+1F600 (D83D DE00) sorts after U+FF21,
        // where raw UTF-16 units would put it first; a lone surrogate stays as its unit.
        if (QChar::isHighSurrogate(u) && it != end && it->isLowSurrogate()) {
            const char32_t cp = QChar::surrogateToUcs4(u, it->unicode());
            ++it;
            return cp;
        }
        return u;
    };
    while (ia != ea && ib != eb) {
        char32_t ca = nextCp(ia, ea), cb = nextCp(ib, eb);
        if (nocase) {
            ca = foldAscii(ca);
            cb = foldAscii(cb);
        }
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (ia == ea && ib == eb) return 0;
    // When one text is a prefix of the other, the shorter comes first: "a" sorts before "ab".
    return ia == ea ? -1 : 1;
}

} // namespace

int compareValues(const Value& a, const Value& b, bool caseInsensitive)
{
    const int ra = rank(a), rb = rank(b);
    if (ra != rb) return ra < rb ? -1 : 1;
    switch (ra) {
    case 0:
        return 0;
    case 1: {
        const auto* ia = std::get_if<qint64>(&a);
        const auto* ib = std::get_if<qint64>(&b);
        // Two whole numbers compare directly, keeping precision beyond 2^53; a mixed pair goes
        // through double, so 3 equals 3.0.
        if (ia && ib) return *ia < *ib ? -1 : (*ia > *ib ? 1 : 0);
        const double da = ia ? double(*ia) : std::get<double>(a);
        const double db = ib ? double(*ib) : std::get<double>(b);
        return da < db ? -1 : (da > db ? 1 : 0);
    }
    default:
        return compareText(std::get<QString>(a), std::get<QString>(b), caseInsensitive);
    }
}

} // namespace dromak
