/*
 * Reads a report layout's text into a ReportLayout, stopping at the first error and reporting it
 * with file, line and column. Each line is split into tokens, and a Parser turns each tokenized
 * line into changes to the layout while keeping track of the current section; finish() then checks
 * the whole, fills in missing group footers and a detail section, resolves summary levels and
 * sorts the sections into printing order. A file whose first statement is base=NAME starts from a
 * copy of that layout, found by findLayout and loaded recursively, while the chain of files being
 * parsed catches circular derivation. Errors are thrown as ParseFailure inside the parser and
 * caught once in parse(), which stores them in m_error and returns nothing.
 */
#include "platform/report/reportlayoutloader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringConverter>
#include <QTextStream>

using namespace Qt::StringLiterals;

QString ReportLayoutError::toString() const
{
    // Formats as file:line:column: message; line and column are 0 for errors that belong to the
    // whole file, such as an unreadable file or a layout that cannot be found.
    return u"%1:%2:%3: %4"_s.arg(fileName).arg(line).arg(column).arg(message);
}

namespace {

// One piece of a line: a bare word, a quoted string with its escapes already resolved, or "=".
// Numbers, colours and section headers all arrive as words.
struct Token
{
    enum class Kind { Word, String, Equals };
    Kind kind = Kind::Word;
    QString text;
    // Column of the first character, the opening quote for strings; error messages point there.
    int column = 0; // 1-based

    bool isWord() const { return kind == Kind::Word; }
    // A word or a string may stand as a value; only "=" may not.
    bool isValue() const { return kind != Kind::Equals; }
};

// Thrown inside the parser only and turned into a ReportLayoutError at its entry point, so the
// many checks below can stay one line each.
struct ParseFailure
{
    int line;
    int column;
    QString message;
};

// Never returns: every check that calls it leaves the parse through the exception, so the code
// after a check runs only when the check passed.
[[noreturn]] void fail(int line, int column, const QString &message)
{
    throw ParseFailure { line, column, message };
}

// Splits one line into tokens. Spaces separate tokens and are dropped; "=" and a quote also end a
// word without a space, so width=100 and text="a b" each give three tokens. A "#" starts a comment
// only at the line's start or after a space.
QList<Token> tokenize(const QString &line, int lineNumber)
{
    QList<Token> tokens;
    int i = 0;
    const int n = int(line.size());
    while (i < n) {
        const QChar c = line.at(i);
        if (c.isSpace()) {
            ++i;
        } else if (c == u'#' && (i == 0 || line.at(i - 1).isSpace())) {
            break; // a comment; "#" glued to text ("color=#ff0000") is not one
        } else if (c == u'=') {
            tokens.append({ Token::Kind::Equals, u"="_s, i + 1 });
            ++i;
        } else if (c == u'"') {
            // Keeps the column of the opening quote, so an unterminated string is reported where
            // it began.
            Token token { Token::Kind::String, {}, i + 1 };
            ++i;
            bool closed = false;
            while (i < n) {
                const QChar d = line.at(i);
                if (d == u'"') {
                    closed = true;
                    ++i;
                    break;
                }
                // A backslash as the line's last character has no next character and is kept as it
                // is; the string is then unterminated and fails below.
                if (d == u'\\' && i + 1 < n) {
                    const QChar e = line.at(i + 1);
                    if (e == u'n')
                        token.text.append(u'\n');
                    else if (e == u't')
                        token.text.append(u'\t');
                    else if (e == u'"' || e == u'\\')
                        token.text.append(e);
                    else
                        fail(lineNumber, i + 1, u"unknown escape \\%1 (use \\\", \\\\, \\n or \\t)"_s.arg(e));
                    // Skips the backslash and the character after it, so an escaped quote does not
                    // end the string.
                    i += 2;
                    continue;
                }
                token.text.append(d);
                ++i;
            }
            if (!closed)
                fail(lineNumber, token.column, u"unterminated string"_s);
            tokens.append(token);
        } else {
            Token token { Token::Kind::Word, {}, i + 1 };
            // A word runs to the next space, "=" or quote; it is never empty, because the
            // character that started it is none of these.
            while (i < n && !line.at(i).isSpace() && line.at(i) != u'=' && line.at(i) != u'"') {
                token.text.append(line.at(i));
                ++i;
            }
            tokens.append(token);
        }
    }
    return tokens;
}

// True for a bare word that reads as a whole number, such as 120 or -5; a quoted "120" is a string
// and does not count. parseControl uses it to tell a control's name from its first coordinate.
bool isNumber(const Token &token)
{
    if (!token.isWord())
        return false;
    bool ok = false;
    token.text.toInt(&ok);
    return ok;
}

// A quoted number is rejected like any other string, and so is text that does not fit an int,
// since toInt then reports failure.
int toInt(const Token &token, int line)
{
    bool ok = false;
    const int value = token.text.toInt(&ok);
    if (!token.isWord() || !ok)
        fail(line, token.column, u"expected a whole number of twips, found \"%1\""_s.arg(token.text));
    return value;
}

// Accepts fractions such as 10.5; zero and negative sizes fail.
qreal toPoints(const Token &token, int line)
{
    bool ok = false;
    const qreal value = token.text.toDouble(&ok);
    if (!token.isWord() || !ok || value <= 0)
        fail(line, token.column, u"expected a font size in points, found \"%1\""_s.arg(token.text));
    return value;
}

// Case-insensitive; yes, true and 1 or no, false and 0 are the only spellings, anything else
// fails. Only the text is checked, so a quoted "yes" passes too.
bool toBool(const Token &token, int line)
{
    const QString t = token.text.toLower();
    if (t == u"yes" || t == u"true" || t == u"1")
        return true;
    if (t == u"no" || t == u"false" || t == u"0")
        return false;
    fail(line, token.column, u"expected yes or no, found \"%1\""_s.arg(token.text));
}

// QColor::fromString takes colour names and #-prefixed hex forms; the tokenizer keeps a glued "#"
// inside the word so such values reach here whole.
QColor toColor(const Token &token, int line)
{
    const QColor color = QColor::fromString(token.text);
    if (!color.isValid())
        fail(line, token.column, u"unknown colour \"%1\""_s.arg(token.text));
    return color;
}

// A named paper size: portrait width and height in twips; landscape is applied later through
// ReportPageSetup::pageSize().
struct Paper
{
    const char16_t *name;
    int width;
    int height;
};

// Looked up by name without regard to case; the stored spelling is the table's, so a4 is kept as
// A4.
constexpr Paper s_papers[] = {
    { u"A3", 16838, 23811 },     { u"A4", 11906, 16838 },  { u"A5", 8391, 11906 },
    { u"B5", 10319, 14571 },     { u"Letter", 12240, 15840 }, { u"Legal", 12240, 20160 },
};

// Section keywords are matched after lowercasing, so groupHeader and GROUPHEADER are the same; an
// unknown word gives nullopt and the caller reports it.
std::optional<ReportSectionKind> sectionKind(const QString &word)
{
    static const QHash<QString, ReportSectionKind> kinds {
        { u"reportheader"_s, ReportSectionKind::ReportHeader }, { u"pageheader"_s, ReportSectionKind::PageHeader },
        { u"groupheader"_s, ReportSectionKind::GroupHeader },   { u"detail"_s, ReportSectionKind::Detail },
        { u"groupfooter"_s, ReportSectionKind::GroupFooter },   { u"pagefooter"_s, ReportSectionKind::PageFooter },
        { u"reportfooter"_s, ReportSectionKind::ReportFooter },
    };
    const auto it = kinds.constFind(word.toLower());
    if (it == kinds.constEnd())
        return std::nullopt;
    return *it;
}

// Control keywords, matched the same way; nullopt lets parseLine go on to test for change, remove
// and clear.
std::optional<ReportControlKind> controlKind(const QString &word)
{
    static const QHash<QString, ReportControlKind> kinds {
        { u"label"_s, ReportControlKind::Label }, { u"field"_s, ReportControlKind::Field },
        { u"line"_s, ReportControlKind::Line },   { u"box"_s, ReportControlKind::Box },
        { u"picture"_s, ReportControlKind::Picture },
    };
    const auto it = kinds.constFind(word.toLower());
    if (it == kinds.constEnd())
        return std::nullopt;
    return *it;
}

// Sort key for printing order: headers from the outside in, the detail, then footers from the
// inside out. With two groups: reportHeader 0, pageHeader 1, groupHeader 1 and 2 at 2 and 3,
// detail 4, groupFooter 2 at 5, groupFooter 1 at 6, pageFooter 8, reportFooter 9. Gaps are
// harmless; only the order counts.
int sectionOrder(const ReportSection &section, int groups)
{
    switch (section.kind) {
    case ReportSectionKind::ReportHeader:
        return 0;
    case ReportSectionKind::PageHeader:
        return 1;
    case ReportSectionKind::GroupHeader:
        return 1 + section.level;
    case ReportSectionKind::Detail:
        return 2 + groups;
    case ReportSectionKind::GroupFooter:
        return 3 + 2 * groups - section.level;
    case ReportSectionKind::PageFooter:
        return 4 + 2 * groups;
    case ReportSectionKind::ReportFooter:
        return 5 + 2 * groups;
    }
    return 0;
}

// Applies one file's statements to a layout it edits in place, which is either fresh or a copy of
// the base. m_current is the index of the section that statements go to, and m_sectionLines
// remembers, per section index, the line of the header that opened it in this file.
class Parser
{
public:
    // Counts the anonymous controls inherited from a base so the numbers given to new ones
    // continue after them: with two in the base, the next is named #3.
    Parser(ReportLayout &layout, QString folder) : m_layout(layout), m_folder(std::move(folder))
    {
        for (const ReportSection &section : m_layout.sections) {
            for (const ReportControl &control : section.controls)
                m_anonymousCount += control.anonymous ? 1 : 0;
        }
    }

    void parseLine(const QList<Token> &tokens, int line);
    void finish(int lastLine);
    bool sawStatement() const { return m_sawStatement; }

private:
    void parseSectionHeader(const QList<Token> &tokens, int line);
    void parseReportProperty(const QList<Token> &tokens, int line);
    void parseSectionProperty(const QList<Token> &tokens, int line);
    void parseControl(ReportControlKind kind, const QList<Token> &tokens, int line);
    void parseChange(const QList<Token> &tokens, int line);
    void applyAttributes(ReportControl &control, const QList<Token> &tokens, qsizetype from, int line);
    qsizetype controlIndex(const QString &name) const;
    // Valid only once a section header has been seen; parseLine refuses control statements and
    // sends properties elsewhere while m_current is -1.
    ReportSection &currentSection() { return m_layout.sections[m_current]; }

    ReportLayout &m_layout;
    QString m_folder;
    qsizetype m_current = -1; // -1: the [report] block
    bool m_sawStatement = false;
    int m_anonymousCount = 0;
    // Section index to header line in this file. Sections are only appended while parsing, so the
    // indexes stay valid until finish() sorts them at its very end.
    QHash<qsizetype, int> m_sectionLines;
};

// Dispatches one non-empty tokenized line: a word starting with "[" is a section header, an "=" as
// second token makes a property of the current block, and anything else must be a control
// statement inside a section.
void Parser::parseLine(const QList<Token> &tokens, int line)
{
    const Token &first = tokens.first();
    if (first.isWord() && first.text.startsWith(u'[')) {
        parseSectionHeader(tokens, line);
        m_sawStatement = true;
        return;
    }
    // The "=" in second place decides before any keyword is looked at, so label = x is read as a
    // property named label and fails as unknown.
    if (tokens.size() >= 2 && tokens.at(1).kind == Token::Kind::Equals) {
        if (!first.isWord())
            fail(line, first.column, u"a property name cannot be quoted"_s);
        if (m_current < 0)
            parseReportProperty(tokens, line);
        else
            parseSectionProperty(tokens, line);
        m_sawStatement = true;
        return;
    }
    if (!first.isWord())
        fail(line, first.column, u"expected a statement, found a string"_s);
    const QString word = first.text.toLower();
    // The [report] block, which lasts until the first section header, takes properties only.
    if (m_current < 0) {
        fail(line, first.column,
             u"\"%1\": controls belong in a section such as [detail]; the [report] block takes "
             "only properties"_s.arg(first.text));
    }
    if (const auto kind = controlKind(word)) {
        parseControl(*kind, tokens, line);
    } else if (word == u"change") {
        parseChange(tokens, line);
    } else if (word == u"remove") {
        // remove NAME drops one named control of the current section; anonymous controls cannot be
        // found by name, so only clear removes them.
        if (tokens.size() != 2 || !tokens.at(1).isWord())
            fail(line, first.column, u"remove takes one control name"_s);
        const qsizetype index = controlIndex(tokens.at(1).text);
        if (index < 0) {
            fail(line, tokens.at(1).column,
                 u"no control \"%1\" in [%2]"_s.arg(tokens.at(1).text, currentSection().title()));
        }
        currentSection().controls.removeAt(index);
    } else if (word == u"clear") {
        if (tokens.size() != 1)
            fail(line, tokens.at(1).column, u"clear takes nothing after it"_s);
        // Empties the current section's controls, including any copied from a base.
        currentSection().controls.clear();
    } else {
        fail(line, first.column,
             u"unknown statement \"%1\" (expected label, field, line, box, picture, change, remove, "
             "clear or a property)"_s.arg(first.text));
    }
    m_sawStatement = true;
}

// Handles both [report] and the section headers. The words are joined with single spaces before
// the brackets are checked, so "[ detail ]" and "[groupHeader 2]" read the same as their tight
// forms.
void Parser::parseSectionHeader(const QList<Token> &tokens, int line)
{
    // "[groupHeader 2]" arrives as the words "[groupHeader" and "2]", "[detail]" as one word.
    QString text;
    for (const Token &token : tokens) {
        if (!token.isWord())
            fail(line, token.column, u"unexpected text in a section header"_s);
        text += token.text + u' ';
    }
    text = text.trimmed();
    // Anything after the closing bracket, as in "[detail] x", leaves the text not ending in "]"
    // and fails here.
    if (!text.endsWith(u']'))
        fail(line, tokens.first().column, u"a section header ends with \"]\""_s);
    const QStringList words = text.mid(1, text.size() - 2).split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        fail(line, tokens.first().column, u"empty section header"_s);
    // [report] only confirms that no section has begun; it sets nothing, since m_current is still
    // -1.
    if (words.first().compare(u"report"_s, Qt::CaseInsensitive) == 0 && words.size() == 1) {
        if (m_current >= 0)
            fail(line, tokens.first().column, u"[report] must come before the sections"_s);
        return;
    }
    const auto kind = sectionKind(words.first());
    if (!kind) {
        // The +1 points past the opening bracket, at the section's name.
        fail(line, tokens.first().column + 1,
             u"unknown section \"%1\" (expected report, reportHeader, pageHeader, groupHeader N, detail, "
             "groupFooter N, pageFooter or reportFooter)"_s.arg(words.first()));
    }
    const bool isGroup = *kind == ReportSectionKind::GroupHeader || *kind == ReportSectionKind::GroupFooter;
    int level = 0;
    if (isGroup) {
        bool ok = false;
        // A group header without a level, or with more than one word after the name, leaves ok
        // false and fails like a level outside 1 to 9.
        level = words.size() == 2 ? words.at(1).toInt(&ok) : 0;
        if (!ok || level < 1 || level > 9)
            fail(line, tokens.first().column, u"a group section needs its level, 1 to 9: [%1 1]"_s.arg(words.first()));
    } else if (words.size() != 1) {
        fail(line, tokens.first().column, u"[%1] takes no level"_s.arg(words.first()));
    }
    // An existing section of this kind and level can only come from the base copy or from earlier
    // in this file; the recorded header line tells them apart.
    for (qsizetype i = 0; i < m_layout.sections.size(); ++i) {
        if (m_layout.sections.at(i).kind == *kind && m_layout.sections.at(i).level == level) {
            // A derived layout reopens its base's section; a plain layout may not define one twice.
            if (m_sectionLines.contains(i))
                fail(line, tokens.first().column, u"section [%1] is defined twice"_s.arg(text.mid(1, text.size() - 2)));
            // Further statements now go to this section; recording its header line makes a second
            // header for it in this file fail.
            m_current = i;
            m_sectionLines.insert(i, line);
            return;
        }
    }
    // A section not seen before is appended; its place in printing order is settled by the sort in
    // finish().
    ReportSection section;
    section.kind = *kind;
    section.level = level;
    m_layout.sections.append(section);
    m_current = m_layout.sections.size() - 1;
    m_sectionLines.insert(m_current, line);
}

// Handles key = value lines in the [report] block. Keys are case-insensitive; any number of values
// may follow "=", and each property checks how many it takes.
void Parser::parseReportProperty(const QList<Token> &tokens, int line)
{
    const QString key = tokens.at(0).text.toLower();
    const QList<Token> values = tokens.mid(2);
    const int keyColumn = tokens.at(0).column;
    if (values.isEmpty())
        fail(line, tokens.at(1).column, u"\"%1\" needs a value"_s.arg(tokens.at(0).text));
    for (const Token &value : values) {
        if (!value.isValue())
            fail(line, value.column, u"unexpected \"=\""_s);
    }
    // For properties with exactly one value; with two or more it fails at the second.
    auto single = [&]() -> const Token & {
        if (values.size() != 1)
            fail(line, values.at(1).column, u"\"%1\" takes one value"_s.arg(tokens.at(0).text));
        return values.first();
    };

    // base is taken only as the file's first statement, in parse(); reaching this branch means it
    // came later.
    if (key == u"base") {
        fail(line, keyColumn, u"base must be the first statement of the file"_s);
    } else if (key == u"caption") {
        m_layout.caption = single().text;
    } else if (key == u"exceltool") {
        m_layout.excelTool = toBool(single(), line);
    } else if (key == u"exceltoolcaption") {
        m_layout.excelToolCaption = single().text;
    } else if (key == u"maximized") {
        m_layout.maximized = toBool(single(), line);
    } else if (key == u"paper") {
        // Two numbers make a custom paper: paper = 10000 14000 gives width 10000 and height 14000
        // twips under the name custom.
        if (values.size() == 2) {
            m_layout.page.paper = u"custom"_s;
            m_layout.page.paperSize = QSize(toInt(values.at(0), line), toInt(values.at(1), line));
            if (m_layout.page.paperSize.width() <= 0 || m_layout.page.paperSize.height() <= 0)
                fail(line, values.at(0).column, u"a paper size must be positive"_s);
            return;
        }
        // One value must name a paper from s_papers.
        const Token &value = single();
        for (const Paper &paper : s_papers) {
            const QString name = QString::fromUtf16(paper.name);
            if (name.compare(value.text, Qt::CaseInsensitive) == 0) {
                m_layout.page.paper = name;
                m_layout.page.paperSize = QSize(paper.width, paper.height);
                return;
            }
        }
        fail(line, value.column,
             u"unknown paper \"%1\" (A3, A4, A5, B5, Letter, Legal, or width and height in twips)"_s.arg(value.text));
    } else if (key == u"orientation") {
        const QString value = single().text.toLower();
        if (value == u"portrait")
            m_layout.page.landscape = false;
        else if (value == u"landscape")
            m_layout.page.landscape = true;
        else
            fail(line, values.first().column, u"orientation is portrait or landscape"_s);
    } else if (key == u"printwidth") {
        // Only a positive width may be set; 0, which ReportPageSetup reads as paper width less
        // margins, comes only from the default.
        m_layout.page.printWidth = toInt(single(), line);
        if (m_layout.page.printWidth <= 0)
            fail(line, values.first().column, u"printWidth must be positive"_s);
    } else if (key == u"margins") {
        QList<int> m;
        for (const Token &value : values) {
            m.append(toInt(value, line));
            if (m.last() < 0)
                fail(line, value.column, u"a margin cannot be negative"_s);
        }
        // Two values pair left with right and top with bottom: margins = 720 1440 gives left and
        // right 720, top and bottom 1440.
        if (m.size() == 1)
            m_layout.page.margins = QMargins(m[0], m[0], m[0], m[0]);
        else if (m.size() == 2)
            m_layout.page.margins = QMargins(m[0], m[1], m[0], m[1]);
        else if (m.size() == 4)
            m_layout.page.margins = QMargins(m[0], m[1], m[2], m[3]);
        else
            fail(line, values.first().column, u"margins takes 1 (all), 2 (left/right top/bottom) or 4 (left top right bottom) values"_s);
    } else if (key == u"font") {
        // The face is set before the checks below; a failure discards the whole layout, so the
        // partial change never shows.
        m_layout.defaultFont.family = values.first().text;
        if (values.size() > 2)
            fail(line, values.at(2).column, u"font takes a face and a size in points"_s);
        // Without a second value the size stays as it was, from ReportLayout's default or from the
        // base.
        if (values.size() == 2)
            m_layout.defaultFont.pointSize = toPoints(values.at(1), line);
    } else {
        fail(line, keyColumn,
             u"unknown report property \"%1\" (base, caption, excelTool, excelToolCaption, maximized, paper, orientation, printWidth, margins, font)"_s.arg(tokens.at(0).text));
    }
}

// Handles key = value lines inside a section; every section property takes exactly one value.
void Parser::parseSectionProperty(const QList<Token> &tokens, int line)
{
    ReportSection &section = currentSection();
    const QString key = tokens.at(0).text.toLower();
    if (tokens.size() != 3 || !tokens.at(2).isValue())
        fail(line, tokens.at(1).column, u"\"%1\" takes one value"_s.arg(tokens.at(0).text));
    const Token &value = tokens.at(2);
    if (key == u"height") {
        section.height = toInt(value, line);
        if (section.height < 0)
            fail(line, value.column, u"a height cannot be negative"_s);
    } else if (key == u"visible") {
        section.visible = toBool(value, line);
    } else if (key == u"newpage") {
        const QString v = value.text.toLower();
        if (v == u"none")
            section.newPage = ReportNewPage::None;
        else if (v == u"before")
            section.newPage = ReportNewPage::Before;
        else if (v == u"after")
            section.newPage = ReportNewPage::After;
        else if (v == u"both")
            section.newPage = ReportNewPage::BeforeAndAfter;
        else
            fail(line, value.column, u"newPage is none, before, after or both"_s);
    } else if (key == u"keeptogether") {
        // Only group headers take keepTogether and by; in a group footer or any other section they
        // fail.
        if (section.kind != ReportSectionKind::GroupHeader)
            fail(line, tokens.at(0).column, u"keepTogether belongs to a group header"_s);
        section.keepTogether = toBool(value, line);
    } else if (key == u"by") {
        if (section.kind != ReportSectionKind::GroupHeader)
            fail(line, tokens.at(0).column, u"\"by\" belongs to a group header"_s);
        // The grouping column is stored as written; nothing here checks that such a column exists.
        section.groupColumn = value.text;
    } else {
        fail(line, tokens.at(0).column,
             u"unknown section property \"%1\" (height, visible, newPage, keepTogether, by)"_s.arg(tokens.at(0).text));
    }
}

// Searches the current section only, without regard to case, and skips anonymous controls, so
// their generated #N names never match. Returns -1 when nothing matches.
qsizetype Parser::controlIndex(const QString &name) const
{
    const QList<ReportControl> &controls = m_layout.sections.at(m_current).controls;
    for (qsizetype i = 0; i < controls.size(); ++i) {
        if (!controls.at(i).anonymous && controls.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// Builds a control from a keyword, an optional name, four numbers and optional attributes. The
// numbers are left, top, width and height, or x1, y1, x2 and y2 for a line. The finished control
// replaces a same-named one in a derived layout, or is appended to the section.
void Parser::parseControl(ReportControlKind kind, const QList<Token> &tokens, int line)
{
    ReportControl control;
    control.kind = kind;
    qsizetype next = 1;
    // The second token is a name only if it is a bare word that is not a number and not followed
    // by "=": in label 0 0 900 300 the label is anonymous, in label title 0 0 900 300 it is named
    // title.
    if (next < tokens.size() && tokens.at(next).isWord() && !isNumber(tokens.at(next))
        && tokens.value(next + 1).kind != Token::Kind::Equals) {
        const Token &name = tokens.at(next);
        // Generated names start with "#", so requiring a letter or "_" keeps given names apart
        // from them.
        if (!name.text.at(0).isLetter() && name.text.at(0) != u'_')
            fail(line, name.column, u"a control name starts with a letter or \"_\""_s);
        control.name = name.text;
        ++next;
    } else {
        control.anonymous = true;
        // Anonymous controls get #1, #2 and so on in the order they are met, counting on from the
        // base.
        control.name = u"#"_s + QString::number(++m_anonymousCount);
    }
    int geometry[4];
    for (int &g : geometry) {
        if (next >= tokens.size())
            fail(line, tokens.last().column, u"expected four numbers in twips after the control's name"_s);
        g = toInt(tokens.at(next++), line);
    }
    if (kind == ReportControlKind::Line) {
        control.line = QLine(geometry[0], geometry[1], geometry[2], geometry[3]);
    } else {
        // next has moved past all four numbers, so next - 2 is the width token, where the error
        // points.
        if (geometry[2] < 0 || geometry[3] < 0)
            fail(line, tokens.at(next - 2).column, u"width and height cannot be negative"_s);
        control.rect = QRect(geometry[0], geometry[1], geometry[2], geometry[3]);
    }
    // The summary scope defaults to the section: group sections sum per group, page header and
    // footer per page, other sections keep the control's default. An over= attribute can still
    // change it.
    if (m_layout.sections.at(m_current).kind == ReportSectionKind::GroupHeader
        || m_layout.sections.at(m_current).kind == ReportSectionKind::GroupFooter)
        control.scope = ReportSummaryScope::Group;
    else if (m_layout.sections.at(m_current).kind == ReportSectionKind::PageHeader
             || m_layout.sections.at(m_current).kind == ReportSectionKind::PageFooter)
        control.scope = ReportSummaryScope::Page;
    applyAttributes(control, tokens, next, line);

    // Within a section a name may appear once, except that a derived layout may reuse one to
    // replace that control in place, keeping its position; across sections every given name must
    // be unique, case-insensitive.
    if (!control.anonymous) {
        // A derived layout replaces its base's control of the same name in place.
        const qsizetype existing = controlIndex(control.name);
        if (existing >= 0) {
            if (m_layout.base.isEmpty())
                fail(line, tokens.at(1).column, u"the name \"%1\" is already used in this section"_s.arg(control.name));
            // The new control is built from this line alone; nothing of the replaced one is kept,
            // whereas change edits attributes and keeps the rest.
            currentSection().controls[existing] = control;
            return;
        }
        // Checked after the in-section replacement, so even a derived layout cannot reuse a name
        // that lives in another section.
        for (qsizetype i = 0; i < m_layout.sections.size(); ++i) {
            if (i == m_current)
                continue;
            for (const ReportControl &other : m_layout.sections.at(i).controls) {
                if (!other.anonymous && other.name.compare(control.name, Qt::CaseInsensitive) == 0)
                    fail(line, tokens.at(1).column,
                         u"the name \"%1\" is already used in [%2]"_s.arg(control.name, m_layout.sections.at(i).title()));
            }
        }
    }
    currentSection().controls.append(control);
}

// change NAME followed by attributes edits a named control of the current section in place; at
// least one attribute must follow.
void Parser::parseChange(const QList<Token> &tokens, int line)
{
    if (tokens.size() < 3 || !tokens.at(1).isWord())
        fail(line, tokens.first().column, u"change takes a control name and the attributes to change"_s);
    const qsizetype index = controlIndex(tokens.at(1).text);
    if (index < 0)
        fail(line, tokens.at(1).column, u"no control \"%1\" in [%2]"_s.arg(tokens.at(1).text, currentSection().title()));
    applyAttributes(currentSection().controls[index], tokens, 2, line);
}

// Reads attributes from index from on: each is key=value, or a bare key for on/off flags. Each key
// checks which control kinds it suits and fails otherwise. Later attributes override earlier ones,
// so bold bold=no leaves bold off.
void Parser::applyAttributes(ReportControl &control, const QList<Token> &tokens, qsizetype from, int line)
{
    const bool isText = control.kind == ReportControlKind::Label || control.kind == ReportControlKind::Field;
    for (qsizetype i = from; i < tokens.size(); ++i) {
        const Token &keyToken = tokens.at(i);
        if (!keyToken.isWord())
            fail(line, keyToken.column, u"expected an attribute, found a string (did you mean text=\"...\"?)"_s);
        const QString key = keyToken.text.toLower();
        // hasValueToken sees a following "=", hasValue also a token after it; the difference
        // catches a trailing key= at the end of the line.
        const bool hasValue = i + 2 < tokens.size() && tokens.at(i + 1).kind == Token::Kind::Equals;
        const bool hasValueToken = i + 1 < tokens.size() && tokens.at(i + 1).kind == Token::Kind::Equals;
        if (hasValueToken && !hasValue)
            fail(line, tokens.at(i + 1).column, u"\"%1=\" needs a value"_s.arg(keyToken.text));
        Token value;
        if (hasValue) {
            value = tokens.at(i + 2);
            if (!value.isValue())
                fail(line, value.column, u"unexpected \"=\""_s);
            // Skips the "=" and the value, so the loop's increment lands on the next key.
            i += 2;
        }
        auto requireValue = [&] {
            if (!hasValue)
                fail(line, keyToken.column, u"\"%1\" needs a value: %1=..."_s.arg(keyToken.text));
        };
        auto requireKinds = [&](std::initializer_list<ReportControlKind> kinds, const QString &which) {
            for (ReportControlKind k : kinds) {
                if (control.kind == k)
                    return;
            }
            fail(line, keyToken.column, u"\"%1\" applies to %2 only"_s.arg(keyToken.text, which));
        };
        // A bare flag means yes; with a value it goes through toBool, so wrap=no turns wrapping
        // off.
        auto flag = [&]() { return hasValue ? toBool(value, line) : true; };

        if (key == u"text") {
            requireValue();
            requireKinds({ ReportControlKind::Label }, u"labels"_s);
            control.text = value.text;
        } else if (key == u"column") {
            requireValue();
            requireKinds({ ReportControlKind::Field, ReportControlKind::Picture }, u"fields and pictures"_s);
            control.column = value.text;
        } else if (key == u"format") {
            requireValue();
            requireKinds({ ReportControlKind::Field }, u"fields"_s);
            control.format = value.text;
        } else if (key == u"file") {
            requireValue();
            requireKinds({ ReportControlKind::Picture }, u"pictures"_s);
            // Relative picture paths resolve against the folder of the layout file holding the
            // statement; a base is parsed by its own Parser, so its pictures resolve from the
            // base's folder. With no folder the path stays as written.
            control.file = QFileInfo(value.text).isAbsolute() || m_folder.isEmpty()
                ? value.text
                : QDir(m_folder).filePath(value.text);
        } else if (key == u"summary") {
            requireValue();
            requireKinds({ ReportControlKind::Field }, u"fields"_s);
            const QString v = value.text.toLower();
            if (v == u"sum")
                control.summary = ReportSummary::Sum;
            else if (v == u"count")
                control.summary = ReportSummary::Count;
            else if (v == u"none")
                control.summary = ReportSummary::None;
            else
                fail(line, value.column, u"summary is sum, count or none"_s);
        } else if (key == u"over") {
            requireValue();
            requireKinds({ ReportControlKind::Field }, u"fields"_s);
            // over=page and over=report set the scope; a bare over=group sets level 0 for finish()
            // to fill in from the section, and groupN gives the level, so over=group2 sets 2.
            // group0, groupx and other tails fail.
            const QString v = value.text.toLower();
            if (v == u"page") {
                control.scope = ReportSummaryScope::Page;
            } else if (v == u"report") {
                control.scope = ReportSummaryScope::Report;
            } else if (v.startsWith(u"group")) {
                control.scope = ReportSummaryScope::Group;
                control.summaryLevel = 0;
                if (v.size() > 5) {
                    bool ok = false;
                    // mid(5) is the text after "group".
                    control.summaryLevel = v.mid(5).toInt(&ok);
                    if (!ok || control.summaryLevel < 1)
                        fail(line, value.column, u"over is group, groupN (N from 1), page or report"_s);
                }
            } else {
                fail(line, value.column, u"over is group, groupN (N from 1), page or report"_s);
            }
        } else if (key == u"font") {
            requireValue();
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field }, u"labels and fields"_s);
            control.font.family = value.text;
        } else if (key == u"size") {
            requireValue();
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field }, u"labels and fields"_s);
            control.font.pointSize = toPoints(value, line);
        } else if (key == u"bold" || key == u"italic" || key == u"underline" || key == u"strikeout") {
            if (!isText)
                fail(line, keyToken.column, u"\"%1\" applies to labels and fields only"_s.arg(keyToken.text));
            // Picks the member to set so the four flag keys share one branch.
            bool *target = key == u"bold" ? &control.font.bold
                : key == u"italic"        ? &control.font.italic
                : key == u"underline"     ? &control.font.underline
                                          : &control.font.strikeOut;
            *target = flag();
        } else if (key == u"align") {
            requireValue();
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field }, u"labels and fields"_s);
            const QString v = value.text.toLower();
            Qt::Alignment horizontal;
            if (v == u"left")
                horizontal = Qt::AlignLeft;
            else if (v == u"center" || v == u"centre")
                horizontal = Qt::AlignHCenter;
            else if (v == u"right")
                horizontal = Qt::AlignRight;
            else if (v == u"justify")
                horizontal = Qt::AlignJustify;
            else
                fail(line, value.column, u"align is left, center, right or justify"_s);
            // Replaces only the horizontal bits: a right-and-bottom control given align=left
            // becomes left-and-bottom.
            control.alignment = (control.alignment & Qt::AlignVertical_Mask) | horizontal;
        } else if (key == u"valign") {
            requireValue();
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field }, u"labels and fields"_s);
            const QString v = value.text.toLower();
            Qt::Alignment vertical;
            if (v == u"top")
                vertical = Qt::AlignTop;
            else if (v == u"middle" || v == u"center")
                vertical = Qt::AlignVCenter;
            else if (v == u"bottom")
                vertical = Qt::AlignBottom;
            else
                fail(line, value.column, u"valign is top, middle or bottom"_s);
            // Keeps the horizontal bits and replaces the vertical ones.
            control.alignment = (control.alignment & Qt::AlignHorizontal_Mask) | vertical;
        } else if (key == u"wrap") {
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field }, u"labels and fields"_s);
            control.wrap = flag();
        } else if (key == u"caption") {
            requireValue();
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field }, u"labels and fields"_s);
            control.caption = value.text;
        } else if (key == u"grow") {
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field }, u"labels and fields"_s);
            control.canGrow = flag();
        } else if (key == u"hidden") {
            // hidden and visible act on every kind of control; a bare hidden hides, hidden=no
            // shows.
            control.visible = !flag();
        } else if (key == u"visible") {
            requireValue();
            control.visible = toBool(value, line);
        } else if (key == u"color") {
            requireValue();
            control.foreground = toColor(value, line);
        } else if (key == u"background") {
            requireValue();
            requireKinds({ ReportControlKind::Label, ReportControlKind::Field, ReportControlKind::Box }, u"labels, fields and boxes"_s);
            control.background = toColor(value, line);
        } else if (key == u"pen") {
            requireValue();
            requireKinds({ ReportControlKind::Line, ReportControlKind::Box }, u"lines and boxes"_s);
            control.penWidth = toInt(value, line);
            if (control.penWidth < 0)
                fail(line, value.column, u"pen cannot be negative"_s);
        } else if (key == u"sizing") {
            requireValue();
            requireKinds({ ReportControlKind::Picture }, u"pictures"_s);
            const QString v = value.text.toLower();
            if (v == u"zoom")
                control.sizing = ReportPictureSizing::Zoom;
            else if (v == u"stretch")
                control.sizing = ReportPictureSizing::Stretch;
            else if (v == u"clip")
                control.sizing = ReportPictureSizing::Clip;
            else
                fail(line, value.column, u"sizing is zoom, stretch or clip"_s);
        } else if (key == u"left" || key == u"top" || key == u"width" || key == u"height") {
            requireValue();
            // Lines have no rectangle; they move by their end points instead.
            if (control.kind == ReportControlKind::Line)
                fail(line, keyToken.column, u"a line moves with x1, y1, x2 and y2"_s);
            const int v = toInt(value, line);
            // left and top move the box and keep its size; width and height resize it from its
            // top-left corner.
            if (key == u"left")
                control.rect.moveLeft(v);
            else if (key == u"top")
                control.rect.moveTop(v);
            else if (key == u"width")
                control.rect.setWidth(v);
            else
                control.rect.setHeight(v);
        } else if (key == u"x1" || key == u"y1" || key == u"x2" || key == u"y2") {
            requireValue();
            requireKinds({ ReportControlKind::Line }, u"lines"_s);
            const int v = toInt(value, line);
            // Each key moves one coordinate of one end and keeps the other three.
            if (key == u"x1")
                control.line.setP1(QPoint(v, control.line.y1()));
            else if (key == u"y1")
                control.line.setP1(QPoint(control.line.x1(), v));
            else if (key == u"x2")
                control.line.setP2(QPoint(v, control.line.y2()));
            else
                control.line.setP2(QPoint(control.line.x2(), v));
        } else {
            fail(line, keyToken.column, u"unknown attribute \"%1\""_s.arg(keyToken.text));
        }
    }
}

// Whole-layout checks and completion after the last line, then the sort into printing order.
// Errors that belong to a section point at its header line in this file, or at the last line when
// the section came from the base or was added here.
void Parser::finish(int lastLine)
{
    QList<ReportSection> &sections = m_layout.sections;
    auto lineOf = [&](qsizetype index) { return m_sectionLines.value(index, lastLine); };

    // groups is the deepest group header level; the check below makes it also the number of
    // groups.
    int groups = 0;
    for (const ReportSection &section : sections) {
        if (section.kind == ReportSectionKind::GroupHeader)
            groups = std::max(groups, section.level);
    }
    // Runs before missing footers are added, so only footers the layout wrote itself can lack a
    // header.
    for (qsizetype i = 0; i < sections.size(); ++i) {
        const ReportSection &section = sections.at(i);
        if (section.kind == ReportSectionKind::GroupFooter && !m_layout.section(ReportSectionKind::GroupHeader, section.level))
            fail(lineOf(i), 1, u"[groupFooter %1] has no [groupHeader %1]"_s.arg(section.level));
    }
    // Every level from 1 to groups needs a header; a missing footer is added empty, so headers and
    // footers come in pairs afterwards.
    for (int level = 1; level <= groups; ++level) {
        if (!m_layout.section(ReportSectionKind::GroupHeader, level)) {
            fail(lastLine, 1, u"groups are numbered from 1 without gaps: [groupHeader %1] is missing"_s.arg(level));
        }
        if (!m_layout.section(ReportSectionKind::GroupFooter, level)) {
            ReportSection footer;
            footer.kind = ReportSectionKind::GroupFooter;
            footer.level = level;
            sections.append(footer);
        }
    }
    // A default-constructed section is appended when the layout has no detail section.
    if (!m_layout.section(ReportSectionKind::Detail))
        sections.append(ReportSection {});

    for (qsizetype i = 0; i < sections.size(); ++i) {
        ReportSection &section = sections[i];
        for (ReportControl &control : section.controls) {
            // Only group-scoped summaries need a group level.
            if (control.summary == ReportSummary::None || control.scope != ReportSummaryScope::Group)
                continue;
            // Level 0, as left by a bare over=group, takes the section's own level: a sum in
            // [groupFooter 2] sums over group 2. Outside group sections the level must be written.
            if (control.summaryLevel == 0) {
                if (section.kind != ReportSectionKind::GroupHeader && section.kind != ReportSectionKind::GroupFooter)
                    fail(lineOf(i), 1, u"%1: over=group outside a group section needs its level (over=group1)"_s.arg(control.name));
                control.summaryLevel = section.level;
            }
            // A level past the deepest group fails, for example over=group3 in a layout with two
            // groups.
            if (control.summaryLevel > groups)
                fail(lineOf(i), 1, u"%1: there is no group %2"_s.arg(control.name).arg(control.summaryLevel));
        }
        // Every field needs a column unless it counts rows with summary=count.
        for (const ReportControl &control : section.controls) {
            if (control.kind == ReportControlKind::Field && control.column.isEmpty()
                && !(control.summary == ReportSummary::Count))
                fail(lineOf(i), 1, u"field %1 needs column=..."_s.arg(control.name));
        }
    }
    // Stable sort by sectionOrder. It comes last because the indexes in m_sectionLines refer to
    // the unsorted list.
    std::stable_sort(sections.begin(), sections.end(), [groups](const ReportSection &a, const ReportSection &b) {
        return sectionOrder(a, groups) < sectionOrder(b, groups);
    });
}

} // namespace

// The search roots keep the given order; findLayout tries them first to last.
ReportLayoutLoader::ReportLayoutLoader(const QStringList &searchRoots) : m_searchRoots(searchRoots) { }

// Starts a new chain: this file is the first of any base chain.
std::optional<ReportLayout> ReportLayoutLoader::loadFile(const QString &path)
{
    QStringList chain;
    return loadFile(path, chain);
}

// Finds the file by layout name under the search roots; when none is found the error names the
// layout and carries line and column 0.
std::optional<ReportLayout> ReportLayoutLoader::load(const QString &name)
{
    const QString path = findLayout(name);
    if (path.isEmpty()) {
        m_error = { name, 0, 0, u"no layout called \"%1\" under %2"_s.arg(name, m_searchRoots.join(u", "_s)) };
        return std::nullopt;
    }
    return loadFile(path);
}

// Parses text that need not come from a file; fileName names it in errors and in the result.
std::optional<ReportLayout> ReportLayoutLoader::parse(const QString &text, const QString &fileName)
{
    QStringList chain;
    return parse(text, fileName, chain);
}

// Looks for NAME.layout, matching file names without regard to case: first in besideFolder when
// given, then in each search root and in its direct subfolders, in QDir name order. Returns the
// first match, or an empty string; deeper folders are not searched.
QString ReportLayoutLoader::findLayout(const QString &name, const QString &besideFolder) const
{
    const QString wanted = name + u".layout"_s;
    auto findIn = [&](const QString &folder) -> QString {
        const QFileInfoList files = QDir(folder).entryInfoList({ u"*.layout"_s }, QDir::Files, QDir::Name);
        for (const QFileInfo &file : files) {
            if (file.fileName().compare(wanted, Qt::CaseInsensitive) == 0)
                return file.filePath();
        }
        return {};
    };
    // A base is looked for next to the deriving file first, so a base there wins over one of the
    // same name under the roots.
    if (!besideFolder.isEmpty()) {
        if (QString found = findIn(besideFolder); !found.isEmpty())
            return found;
    }
    for (const QString &root : m_searchRoots) {
        if (QString found = findIn(root); !found.isEmpty())
            return found;
        const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &folder : folders) {
            if (QString found = findIn(QDir(root).filePath(folder)); !found.isEmpty())
                return found;
        }
    }
    return {};
}

// Reads the whole file as UTF-8 and hands it to parse() with the current chain.
std::optional<ReportLayout> ReportLayoutLoader::loadFile(const QString &path, QStringList &chain)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = { path, 0, 0, u"cannot read the layout: %1"_s.arg(file.errorString()) };
        return std::nullopt;
    }
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    return parse(stream.readAll(), path, chain);
}

// Parses one file, loading its base first if it names one. chain holds the paths of the files
// being parsed, outermost first, so a base that leads back to one of them is caught: if a derives
// from b and b from a, the error reads a -> b -> a with full paths.
std::optional<ReportLayout> ReportLayoutLoader::parse(const QString &text, const QString &fileName, QStringList &chain)
{
    const QFileInfo info(fileName);
    // Existing files are compared by canonical path, so two spellings of one file match; text with
    // no file behind it uses its absolute path.
    const QString canonical = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    if (chain.contains(canonical)) {
        // Appending this file once more makes the message end where the circle closes.
        m_error = { fileName, 0, 0, u"layouts derive from each other in a circle: %1"_s.arg((chain << canonical).join(u" -> "_s)) };
        return std::nullopt;
    }
    chain.append(canonical);

    ReportLayout layout;
    // Splitting on "\n" and dropping a trailing "\r" below handles both line endings; lines are
    // numbered from 1.
    const QStringList lines = text.split(u'\n');
    int lineNumber = 0;
    try {
        std::optional<Parser> parser;
        for (const QString &rawLine : lines) {
            ++lineNumber;
            const QString line = rawLine.endsWith(u'\r') ? rawLine.chopped(1) : rawLine;
            const QList<Token> tokens = tokenize(line, lineNumber);
            // Blank and comment-only lines are skipped and never count as the first statement.
            if (tokens.isEmpty())
                continue;
            // The parser is created at the first statement, because only then is it known whether
            // the layout starts from a base.
            if (!parser) {
                // The base, if any, is the first statement: the rest of the file edits a copy of it.
                if (tokens.size() == 3 && tokens.at(0).isWord() && tokens.at(0).text.compare(u"base"_s, Qt::CaseInsensitive) == 0
                    && tokens.at(1).kind == Token::Kind::Equals && tokens.at(2).isValue()) {
                    // The base is looked for beside this file first, then under the search roots.
                    const QString basePath = findLayout(tokens.at(2).text, info.absolutePath());
                    if (basePath.isEmpty())
                        fail(lineNumber, tokens.at(2).column, u"no base layout called \"%1\""_s.arg(tokens.at(2).text));
                    std::optional<ReportLayout> base = loadFile(basePath, chain);
                    // The base's own error is already in m_error, with its file, line and column,
                    // and is passed up unchanged.
                    if (!base)
                        return std::nullopt;
                    // The copy keeps everything of the base, its name included until it is
                    // replaced after parsing; base records which layout it came from.
                    layout = *base;
                    layout.base = base->name;
                    parser.emplace(layout, info.absolutePath());
                    continue;
                }
                // Without a base the layout starts from ReportLayout's defaults.
                parser.emplace(layout, info.absolutePath());
            }
            parser->parseLine(tokens, lineNumber);
        }
        // A file with no statements still goes through finish(), so it comes back with a detail
        // section.
        if (!parser)
            parser.emplace(layout, info.absolutePath());
        // lineNumber is now the file's last line, used for errors that have no line of their own.
        parser->finish(lineNumber);
    } catch (const ParseFailure &failure) {
        m_error = { fileName, failure.line, failure.column, failure.message };
        return std::nullopt;
    }
    // Leaves the chain on success, so the caller's chain is as it was before this file.
    chain.removeLast();
    // The layout is named after its file without the last extension: sales.layout gives sales.
    layout.name = info.completeBaseName();
    layout.fileName = fileName;
    // A success clears any error left by an earlier call.
    m_error = {};
    return layout;
}
