/*
 * Orders, converts and matches German text. uniqwtCompare reads both texts through small decoding
 * streams and compares in passes: folded letters, raw code points, byte length, and finally the
 * bytes, each pass reached only when the one before it ties. The streams are passed by value, so
 * each pass starts at the beginning of the text. germanLike is independent of this and works on
 * lower-cased copies. The only shared state is the fold table, which is built on first use and
 * constant afterwards.
 */
#include "engine/Text.h"

#include <array>
#include <cstring>

namespace engine {

namespace {

// Primary weight of a code point: up to two folded code points (ß → s s).
struct Fold {
    char32_t a;
    char32_t b; // 0 when the character folds to one
};

// Code points below this limit are looked up in the table; PrimaryStream::next handles the rest
// itself.
constexpr char32_t kTableSize = 0x0250; // Latin-1 and Latin Extended-A/B

const std::array<Fold, kTableSize>& foldTable() {
    static const std::array<Fold, kTableSize> table = [] {
        std::array<Fold, kTableSize> t{};
        for (char32_t c = 0; c < kTableSize; ++c) {
            char32_t base = c;
            // Strip accents through the canonical decomposition (é → e, Ä → A).
            for (int guard = 0; guard < 4; ++guard) {
                // Each round removes one accent: ǖ becomes ü, then u. Only canonical
                // decompositions are followed, so ª keeps its own weight.
                const QString dec = QChar::decomposition(base);
                if (dec.isEmpty() || QChar::decompositionTag(base) != QChar::Canonical)
                    break;
                base = dec[0].unicode();
            }
            t[c] = {QChar::toCaseFolded(base), 0};
        }
        // These letters have no canonical decomposition, so the loop cannot split them. They are
        // set after it because it would overwrite them.
        t[0x00DF] = {U's', U's'};             // ß
        t[0x00C6] = t[0x00E6] = {U'a', U'e'}; // Æ æ
        t[0x0152] = t[0x0153] = {U'o', U'e'}; // Œ œ
        return t;
    }();
    return table;
}

// Decodes UTF-8; a malformed byte stands for itself.
struct Utf8Reader {
    const unsigned char* p;
    const unsigned char* end;

    bool atEnd() const { return p >= end; }
    // Must not be called at the end, since it reads a byte before checking anything.
    char32_t next() {
        const unsigned char c = *p++;
        if (c < 0x80)
            return c;
        int extra = 0;
        char32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            extra = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3;
            cp = c & 0x07;
        } else {
            return c;
        }
        // A sequence cut off by the end consumes only its first byte; the bytes after it are then
        // decoded on their own.
        if (end - p < extra)
            return c;
        // All continuation bytes are checked before any is consumed, so on failure p still stands
        // right behind the first byte.
        for (int i = 0; i < extra; ++i)
            if ((p[i] & 0xC0) != 0x80)
                return c;
        // Each byte adds six bits: C3 A4 starts with 3 and gives 0xC0 | 0x24 = 0xE4, the ä.
        for (int i = 0; i < extra; ++i)
            cp = (cp << 6) | (*p++ & 0x3F);
        return cp;
    }
};

// Yields the folded (primary) code points of a UTF-8 text; -1 at the end.
struct PrimaryStream {
    Utf8Reader r;
    // Second half of a letter that folds to two, handed out by the following call; 0 means there
    // is none.
    char32_t pending = 0;

    long next() {
        if (pending) {
            const char32_t c = pending;
            pending = 0;
            return long(c);
        }
        if (r.atEnd())
            return -1;
        const char32_t c = r.next();
        if (c < 0x80)
            return (c >= U'A' && c <= U'Z') ? long(c + 32) : long(c);
        if (c < kTableSize) {
            const Fold& f = foldTable()[c];
            pending = f.b;
            return long(f.a);
        }
        if (c == 0x1E9E) { // capital ß
            pending = U's';
            return long(U's');
        }
        return long(c <= 0xFFFF ? QChar::toCaseFolded(c) : c);
    }
};

struct RawStream {
    Utf8Reader r;
    long next() { return r.atEnd() ? -1 : long(r.next()); }
};

// Lexicographic comparison where the shorter sequence counts as padded with blanks.
template <class S> int comparePadded(S a, S b) {
    // "ab" and "ab  " tie. "ab" followed by a tab sorts before "ab", because the tab (9) is
    // compared with a blank (32).
    for (;;) {
        long ca = a.next();
        long cb = b.next();
        if (ca < 0 && cb < 0)
            return 0;
        if (ca < 0)
            ca = U' ';
        if (cb < 0)
            cb = U' ';
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
}

} // namespace

int uniqwtCompare(const char* a, int lenA, const char* b, int lenB) {
    if (lenA == lenB && std::memcmp(a, b, size_t(lenA)) == 0)
        return 0;
    const auto* ua = reinterpret_cast<const unsigned char*>(a);
    const auto* ub = reinterpret_cast<const unsigned char*>(b);
    // "Straße" and "Strasse" tie in this pass. The raw pass then puts "Strasse" first, because s
    // has a lower code point than ß.
    if (int c = comparePadded(PrimaryStream{{ua, ua + lenA}}, PrimaryStream{{ub, ub + lenB}}))
        return c;
    if (int c = comparePadded(RawStream{{ua, ua + lenA}}, RawStream{{ub, ub + lenB}}))
        return c;
    // "a" and "a " tie in both passes because of the blank padding, so the shorter one goes first.
    if (lenA != lenB)
        return lenA < lenB ? -1 : 1;
    // Malformed UTF-8 can give the same code points from different bytes: C3 A4 E4 and E4 C3 A4
    // both read as ä ä. The bytes then decide.
    const int c = std::memcmp(a, b, size_t(lenA));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int uniqwtCompare(const QString& a, const QString& b) {
    const QByteArray ua = a.toUtf8();
    const QByteArray ub = b.toUtf8();
    return uniqwtCompare(ua.constData(), int(ua.size()), ub.constData(), int(ub.size()));
}

QString germanUpper(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (c.unicode() != 0x00DF && !c.isSurrogate())
            c = c.toUpper();
    return out;
}

QString germanLower(const QString& s) {
    QString out = s;
    for (QChar& c : out)
        if (!c.isSurrogate())
            c = c.toLower();
    return out;
}

bool shortEq(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    return QStringView(a).left(n) == QStringView(b).left(n);
}

bool germanLike(const QString& pattern, const QString& text, QChar escape) {
    const QString p = germanLower(pattern);
    const QString t = germanLower(text);
    // The pattern has been lower-cased, so an escape letter must be too, or it would not be
    // recognised in it.
    const QChar esc = escape.isNull() ? QChar() : germanLower(QString(escape))[0];
    // Iterative wildcard matching with backtracking to the last %.
    qsizetype pi = 0, ti = 0, starP = -1, starT = 0;
    // starP is the position of the last %, starT the text position up to which it has matched. On
    // a mismatch the % takes one more character and matching resumes behind it: "%ab" against
    // "aab" fails at the second a, restarts there and succeeds.
    while (ti < t.size()) {
        if (pi < p.size()) {
            const QChar pc = p[pi];
            if (!esc.isNull() && pc == esc && pi + 1 < p.size()) {
                if (p[pi + 1] == t[ti]) {
                    pi += 2;
                    ++ti;
                    continue;
                }
            } else if (pc == u'%') {
                starP = pi++;
                starT = ti;
                continue;
            } else if (pc == u'_' || pc == t[ti]) {
                ++pi;
                ++ti;
                continue;
            }
        }
        if (starP < 0)
            return false;
        pi = starP + 1;
        ti = ++starT;
    }
    // The text is used up, so what is left of the pattern may only be %, which also matches
    // nothing.
    while (pi < p.size() && p[pi] == u'%')
        ++pi;
    return pi == p.size();
}

} // namespace engine
