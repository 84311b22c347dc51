/*
 * Reads RTF in two steps: a parser walks the bytes once and collects paragraphs, runs and fonts,
 * then read() replays them into the document through a cursor. Each opening brace copies the
 * current state onto a stack and each closing brace drops it, so formatting set inside a group
 * ends with the group. The state's destination decides whether text goes into the letter, into a
 * font name or nowhere. Font numbers stay numbers until parsing is over, when the font table and
 * the default font are known.
 */
#include "platform/RtfCodec.h"
#include "platform/codepage.h"

#include <QFont>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cctype>
#include <map>
#include <optional>
#include <vector>

namespace platform::rtf {

namespace {

// Character formatting in force; \plain returns to these defaults. Equality decides whether new
// text joins the previous run. Sizes are half points, so 24 means 12 pt.
struct CharState {
    int font = -1; // -1: the default font
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const CharState&) const = default;
};

// Paragraph formatting in force. It carries over from one \par to the next, bullet included, until
// \pard resets it. Lengths stay in twips until read() converts them.
struct ParState {
    Qt::Alignment align = Qt::AlignLeft;
    int li = 0, ri = 0, fi = 0; // twips
    bool bullet = false;
    int bulletIndent = 0; // twips
};

// What becomes of a group's text. Nested groups inherit it, so skipping a group also skips
// everything inside it.
enum class Dest { Text, FontTable, Skip, Pn };

struct GroupState {
    CharState chars;
    ParState par;
    Dest dest = Dest::Text;
    int uc = 1;
};

struct Run {
    CharState chars;
    QString text;
};

struct Paragraph {
    ParState par;
    std::vector<Run> runs;
};

// Destinations whose text is no part of the letter.
const QSet<QByteArray>& skippedDestinations() {
    static const QSet<QByteArray> words = {"colortbl", "stylesheet", "info",    "pict",     "header",
                                           "footer",   "headerl",    "headerr", "headerf",  "footerl",
                                           "footerr",  "footerf",    "pntext",  "listtext", "object",
                                           "fldinst",  "themedata",  "xmlnstbl"};
    return words;
}

// Good for one run: position, stack and results are never reset. It keeps a reference to the
// source, which must outlive it.
class Reader {
public:
    explicit Reader(const QByteArray& rtf) : src_(rtf) {}

    std::vector<Paragraph> run(std::map<int, QString>& fonts, int& defaultFont) {
        // One paragraph and one base state exist from the start, so back() on either vector has
        // something to return even before the first brace.
        paragraphs_.emplace_back();
        stack_.push_back(GroupState{});
        while (pos_ < src_.size()) {
            const char c = src_.at(pos_);
            if (c == '{') {
                ++pos_;
                stack_.push_back(stack_.back());
                continue;
            }
            if (c == '}') {
                ++pos_;
                endGroup();
                continue;
            }
            if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Line breaks in the source are only layout; paragraphs come from \par or from a
                // backslash before the break.
                ++pos_;
            } else {
                ++pos_;
                text(codepage::fromWindows1252(QByteArrayView(&c, 1)));
            }
        }
        fonts = fonts_;
        defaultFont = defaultFont_;
        // A final \par closes the last paragraph; nothing follows it.
        if (paragraphs_.size() > 1 && paragraphs_.back().runs.empty() && lastWasPar_)
            paragraphs_.pop_back();
        return paragraphs_;
    }

private:
    GroupState& state() { return stack_.back(); }

    void endGroup() {
        // Catches a font name that its group ends without a semicolon, as in "{\f0 Arial}". After
        // "Arial;" the name has been stored and cleared, so nothing happens here.
        if (state().dest == Dest::FontTable && fontNumber_ && !fontName_.isEmpty()) {
            fonts_[*fontNumber_] = fontName_.trimmed();
            fontName_.clear();
        }
        const Dest left = state().dest;
        // The base state is never popped, so a surplus closing brace does no harm.
        if (stack_.size() > 1)
            stack_.pop_back();
        if (left == Dest::FontTable && state().dest != Dest::FontTable)
            fontNumber_.reset();
    }

    // Stops early at a brace or at a control word, which belong to the text that follows; source
    // line breaks are passed over without being counted. With a count of 1, "?x" loses the "?" and
    // keeps the "x".
    void skipFallback(int count) {
        // The characters standing in for a \u character: plain characters or \'xx.
        while (count > 0 && pos_ < src_.size()) {
            const char c = src_.at(pos_);
            if (c == '{' || c == '}')
                return;
            if (c == '\\') {
                if (pos_ + 1 < src_.size() && src_.at(pos_ + 1) == '\'') {
                    // Backslash, quote and two hex digits count as one character. In a truncated
                    // source this can step past the end, which is why the loops test pos_ < size.
                    pos_ += 4;
                } else {
                    return;
                }
            } else if (c != '\r' && c != '\n') {
                ++pos_;
            } else {
                ++pos_;
                continue;
            }
            --count;
        }
    }

    // Splits a control word into letters, an optional signed number and one delimiting space.
    // "\fs24 Hi" gives "fs" and 24, and the text goes on with "Hi"; a second space would be text.
    void controlWord() {
        ++pos_; // the backslash
        if (pos_ >= src_.size())
            return;
        const char c = src_.at(pos_);
        if (!std::isalpha(uchar(c))) {
            ++pos_;
            controlSymbol(c);
            return;
        }
        const qsizetype start = pos_;
        while (pos_ < src_.size() && std::isalpha(uchar(src_.at(pos_))))
            ++pos_;
        const QByteArray word = src_.mid(start, pos_ - start);
        std::optional<int> param;
        const qsizetype numberStart = pos_;
        if (pos_ < src_.size() && src_.at(pos_) == '-')
            ++pos_;
        while (pos_ < src_.size() && std::isdigit(uchar(src_.at(pos_))))
            ++pos_;
        if (pos_ > numberStart)
            param = src_.mid(numberStart, pos_ - numberStart).toInt();
        if (pos_ < src_.size() && src_.at(pos_) == ' ')
            ++pos_;
        apply(word, param);
    }

    void controlSymbol(char c) {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            text(QString(QLatin1Char(c)));
            break;
        case '\'': {
            const QByteArray hex = src_.mid(pos_, 2);
            // The digits are consumed even when they are not valid hex, so they do not turn up as
            // text.
            pos_ += hex.size();
            bool ok = false;
            const char byte = char(hex.toInt(&ok, 16));
            if (ok)
                text(codepage::fromWindows1252(QByteArrayView(&byte, 1)));
            break;
        }
        case '~':
            text(QString(QChar(0xA0)));
            break;
        case '_':
            text(QString(QChar(0x2011)));
            break;
        case '*':
            // An optional destination: skipped unless it is one this reader knows.
            if (!isKnownStarred())
                state().dest = Dest::Skip;
            break;
        case '\r':
        case '\n':
            apply("par", std::nullopt);
            break;
        default:
            break; // \- and others: nothing in the text
        }
    }

    // Looks ahead without moving pos_, so the main loop still reads the \pn itself. The fourth
    // character is checked to keep longer words such as \pntext from matching.
    bool isKnownStarred() const {
        qsizetype p = pos_;
        while (p < src_.size() && (src_.at(p) == ' ' || src_.at(p) == '\r' || src_.at(p) == '\n'))
            ++p;
        return src_.mid(p, 4) == "\\pn\\" || src_.mid(p, 4) == "\\pn " || src_.mid(p, 4) == "\\pn{";
    }

    void apply(const QByteArray& word, std::optional<int> param) {
        GroupState& s = state();
        // No word can end a skip, only the group's closing brace, which brings back the outer
        // state.
        if (s.dest == Dest::Skip)
            return;
        // A switch without a number means on: \b gives 1 and \b0 gives 0.
        const int value = param.value_or(1);
        if (s.dest == Dest::Pn) {
            // The bullet belongs to the paragraph around the \pn group, whose own state is dropped
            // at its closing brace. So the values are also written one level up, where they last
            // until \pard.
            if (word == "pnlvlblt")
                stack_[stack_.size() - 2].par.bullet = true, s.par.bullet = true;
            else if (word == "pnindent")
                stack_[stack_.size() - 2].par.bulletIndent = value, s.par.bulletIndent = value;
            return;
        }
        if (word == "fonttbl") {
            s.dest = Dest::FontTable;
        } else if (skippedDestinations().contains(word)) {
            s.dest = Dest::Skip;
        } else if (word == "pn") {
            s.dest = Dest::Pn;
        } else if (word == "f") {
            // Inside the font table \f opens an entry; anywhere else it selects a font.
            if (s.dest == Dest::FontTable) {
                fontNumber_ = value;
                fontName_.clear();
            } else {
                s.chars.font = value;
            }
        } else if (s.dest == Dest::FontTable) {
            return; // \fnil, \fcharset, \fprq ...
        } else if (word == "deff") {
            defaultFont_ = value;
        } else if (word == "uc") {
            s.uc = std::max(0, value);
        } else if (word == "u") {
            int code = param.value_or(0);
            if (code < 0)
                code += 65536;
            text(QString(QChar(char16_t(code))));
            skipFallback(s.uc);
        } else if (word == "par") {
            // Sets the formatting here as well as in text(), because an empty paragraph never gets
            // there.
            paragraphs_.back().par = s.par;
            paragraphs_.emplace_back();
            lastWasPar_ = true;
        } else if (word == "line") {
            // A line separator stays inside the paragraph, where a newline would make insertText
            // start a new block.
            text(QString(QChar(0x2028)));
        } else if (word == "tab") {
            text(QStringLiteral("\t"));
        } else if (word == "pard") {
            s.par = ParState{};
        } else if (word == "plain") {
            s.chars = CharState{};
        } else if (word == "fs") {
            // Sizes and indents have their own fallbacks, since the 1 that serves a switch would
            // be a wrong length.
            s.chars.halfPoints = param.value_or(24);
        } else if (word == "b") {
            s.chars.bold = value != 0;
        } else if (word == "i") {
            s.chars.italic = value != 0;
        } else if (word == "ul") {
            s.chars.underline = value != 0;
        } else if (word == "ulnone") {
            s.chars.underline = false;
        } else if (word == "ql") {
            s.par.align = Qt::AlignLeft;
        } else if (word == "qc") {
            s.par.align = Qt::AlignHCenter;
        } else if (word == "qr") {
            s.par.align = Qt::AlignRight;
        } else if (word == "qj") {
            s.par.align = Qt::AlignJustify;
        } else if (word == "li") {
            s.par.li = param.value_or(0);
        } else if (word == "ri") {
            s.par.ri = param.value_or(0);
        } else if (word == "fi") {
            s.par.fi = param.value_or(0);
        } else if (word == "bullet") {
            text(QString(QChar(0x2022)));
        } else if (word == "lquote") {
            text(QString(QChar(0x2018)));
        } else if (word == "rquote") {
            text(QString(QChar(0x2019)));
        } else if (word == "ldblquote") {
            text(QString(QChar(0x201C)));
        } else if (word == "rdblquote") {
            text(QString(QChar(0x201D)));
        } else if (word == "endash") {
            text(QString(QChar(0x2013)));
        } else if (word == "emdash") {
            text(QString(QChar(0x2014)));
        }
        // Every other control word is skipped.
    }

    // Sends text where the current destination wants it. In the font table a semicolon completes a
    // name, which is stored only if an \f number came before it.
    void text(const QString& t) {
        GroupState& s = state();
        if (s.dest == Dest::Skip || s.dest == Dest::Pn)
            return;
        if (s.dest == Dest::FontTable) {
            for (QChar c : t) {
                if (c == QLatin1Char(';')) {
                    if (fontNumber_)
                        fonts_[*fontNumber_] = fontName_.trimmed();
                    fontName_.clear();
                } else {
                    fontName_ += c;
                }
            }
            return;
        }
        lastWasPar_ = false;
        Paragraph& p = paragraphs_.back();
        // Taken again with each piece of text, so a last paragraph without \par still has its
        // formatting.
        p.par = s.par;
        // Equal neighbours merge even across groups: "{\b a}{\b b}" becomes one bold run "ab".
        if (p.runs.empty() || !(p.runs.back().chars == s.chars))
            p.runs.push_back(Run{s.chars, QString()});
        p.runs.back().text += t;
    }

    const QByteArray& src_;
    qsizetype pos_ = 0;
    std::vector<GroupState> stack_;
    std::vector<Paragraph> paragraphs_;
    std::map<int, QString> fonts_;
    std::optional<int> fontNumber_;
    QString fontName_;
    int defaultFont_ = 0;
    bool lastWasPar_ = false;
};

qreal units(int twips) {
    return qreal(twips) / kTwipsPerUnit;
}

} // namespace

bool read(const QByteArray& rtf, QTextDocument& document) {
    // Cleared before the check, so a refused text also leaves the document empty.
    document.clear();
    if (!rtf.trimmed().startsWith("{\\rtf"))
        return false;
    std::map<int, QString> fonts;
    int defaultFont = 0;
    const std::vector<Paragraph> paragraphs = Reader(rtf).run(fonts, defaultFont);
    // -1 stands for the \deff font; a number missing from the font table gives the document's own
    // family.
    auto family = [&](int font) {
        const auto it = fonts.find(font < 0 ? defaultFont : font);
        return it != fonts.end() ? it->second : document.defaultFont().family();
    };
    QTextCursor cursor(&document);
    QTextList* list = nullptr;
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph& p = paragraphs[i];
        QTextBlockFormat block;
        block.setAlignment(p.par.align);
        block.setLeftMargin(units(p.par.li));
        block.setRightMargin(units(p.par.ri));
        block.setTextIndent(units(p.par.fi));
        // A cleared document already has one block, which takes the first paragraph; inserting
        // another would leave an empty line on top.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        if (p.par.bullet) {
            // Neighbouring bulleted paragraphs share one list, and a plain paragraph ends it, so
            // later bullets start a new one.
            if (list) {
                list->add(cursor.block());
            } else {
                QTextListFormat format;
                format.setStyle(QTextListFormat::ListDisc);
                const qreal width = document.indentWidth() > 0 ? document.indentWidth() : 1;
                // Turns the indent into whole list levels, at least one. With an indent width of
                // 40, 1200 twips are 80 units and give level 2.
                format.setIndent(std::max(1, int(std::lround(units(p.par.bulletIndent) / width))));
                list = cursor.createList(format);
            }
        } else {
            if (QTextList* inherited = cursor.block().textList())
                inherited->remove(cursor.block());
            list = nullptr;
        }
        for (const Run& run : p.runs) {
            // A fresh format for each run sets every property, so nothing carries over from the
            // run before.
            QTextCharFormat format;
            format.setFontFamilies(QStringList{family(run.chars.font)});
            format.setFontPointSize(run.chars.halfPoints / 2.0);
            format.setFontWeight(run.chars.bold ? QFont::Bold : QFont::Normal);
            format.setFontItalic(run.chars.italic);
            format.setFontUnderline(run.chars.underline);
            cursor.insertText(run.text, format);
        }
    }
    return true;
}

} // namespace platform::rtf
