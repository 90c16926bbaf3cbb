// The filter language: comparisons (= <> ~= < > <= >=) of fields, registered variables,
// whole or decimal numbers, 'quoted' texts and the date functions date(m,d,y), day(x),
// month(x), year(x), joined by and, or, not and brackets. Names and words are
// case-insensitive; a field is written with its table's prefix (PRA:data), an element
// of an array field with its number (NEZ:shtuk[3]).
//
// Parsing builds the tree of filter_internal.h: a chain of operands joined by the same
// word is one node holding them all, and nesting and size are limited there.

#include "data/filter_internal.h"
#include "data/record.h"

#include <optional>

namespace lurm::filtering {
namespace {

// ---------------------------------------------------------------------------
// Tokens

struct Token {
    enum class Kind { End, Name, Number, Text, Symbol };
    Kind kind = Kind::End;
    QString text; // a name as written, a number's digits, a text's content, a symbol
    qsizetype position = 0;
};

bool isNameStart(QChar c) {
    return (c.isLetter() && c.unicode() < 128) || c == u'_';
}
bool isNamePart(QChar c) {
    return isNameStart(c) || (c.isDigit() && c.unicode() < 128);
}
bool isDigit(QChar c) {
    return c.unicode() >= '0' && c.unicode() <= '9';
}

class Tokenizer {
public:
    explicit Tokenizer(QStringView text) : m_text(text) {}

    std::vector<Token> tokens() {
        std::vector<Token> out;
        for (;;) {
            skipBlanks();
            Token t;
            t.position = m_pos + 1;
            if (m_pos >= m_text.size()) {
                out.push_back(t);
                return out;
            }
            const QChar c = m_text[m_pos];
            if (isNameStart(c))
                t = name(t);
            else if (isDigit(c))
                t = number(t);
            else if (c == u'\'')
                t = quoted(t);
            else
                t = symbol(t);
            out.push_back(t);
        }
    }

private:
    void skipBlanks() {
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
    }

    QString run(auto belongs) {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && belongs(m_text[m_pos]))
            ++m_pos;
        return m_text.mid(start, m_pos - start).toString();
    }

    // A name, with its table prefix if one is written: "PRA:data".
    Token name(Token t) {
        t.kind = Token::Kind::Name;
        t.text = run(isNamePart);
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == u':' && isNameStart(m_text[m_pos + 1])) {
            ++m_pos;
            t.text += QLatin1Char(':') + run(isNamePart);
        }
        return t;
    }

    Token number(Token t) {
        t.kind = Token::Kind::Number;
        t.text = run(isDigit);
        if (m_pos + 1 < m_text.size() && m_text[m_pos] == u'.' && isDigit(m_text[m_pos + 1])) {
            ++m_pos;
            t.text += QLatin1Char('.') + run(isDigit);
        }
        return t;
    }

    // 'text', with '' for a quote inside it.
    Token quoted(Token t) {
        t.kind = Token::Kind::Text;
        ++m_pos;
        for (;;) {
            if (m_pos >= m_text.size())
                throw ParseError{QStringLiteral("text begun at position %1 is not closed with '")
                                     .arg(t.position)};
            const QChar c = m_text[m_pos++];
            if (c != u'\'') {
                t.text += c;
                continue;
            }
            if (m_pos < m_text.size() && m_text[m_pos] == u'\'') {
                t.text += c;
                ++m_pos;
                continue;
            }
            return t;
        }
    }

    Token symbol(Token t) {
        t.kind = Token::Kind::Symbol;
        static const char16_t* const twoCharacter[] = {u"<>", u"<=", u">=", u"~="};
        for (const char16_t* s : twoCharacter)
            if (m_text.mid(m_pos).startsWith(QStringView(s))) {
                t.text = QString::fromUtf16(s);
                m_pos += 2;
                return t;
            }
        const QChar c = m_text[m_pos];
        if (!QStringView(u"()[],=<>").contains(c))
            throw ParseError{
                QStringLiteral("unexpected character '%1' at position %2").arg(c).arg(t.position)};
        t.text = c;
        ++m_pos;
        return t;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

// ---------------------------------------------------------------------------
// Parser

bool isWord(const Token& t, const char* word) {
    return t.kind == Token::Kind::Name &&
           t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}
bool isSymbol(const Token& t, const char* s) {
    return t.kind == Token::Kind::Symbol && t.text == QLatin1String(s);
}

const char* typeName(Type t) {
    switch (t) {
    case Type::Number:
        return "a number";
    case Type::Text:
        return "a text";
    case Type::Condition:
        return "a condition";
    }
    return "";
}

NodePtr makeNode(Node n) {
    for (const NodePtr& a : n.args)
        n.constant = n.constant && a->constant;
    return std::make_shared<const Node>(std::move(n));
}

class Parser {
public:
    Parser(std::vector<Token> tokens, Table table, const FilterVariables& own)
        : m_tokens(std::move(tokens)), m_table(table), m_own(own) {}

    NodePtr parse() {
        NodePtr tree = orExpression();
        if (current().kind != Token::Kind::End)
            fail(QStringLiteral("unexpected '%1'").arg(current().text));
        return asCondition(tree);
    }

private:
    // One level of nesting (a bracket, a function argument, a not) while it is parsed.
    class Nested {
    public:
        explicit Nested(Parser& p, int levels = 1) : m_parser(p), m_levels(levels) {
            m_parser.m_depth += levels;
            if (m_parser.m_depth > maxDepth)
                m_parser.fail(QStringLiteral("more than %1 levels of nesting").arg(maxDepth));
        }
        ~Nested() { m_parser.m_depth -= m_levels; }
        Nested(const Nested&) = delete;
        Nested& operator=(const Nested&) = delete;

    private:
        Parser& m_parser;
        int m_levels;
    };

    void countTerm() {
        if (++m_terms > maxTerms)
            fail(QStringLiteral("more than %1 terms").arg(maxTerms));
    }

    const Token& current() const { return m_tokens[m_pos]; }
    const Token& take() { return m_tokens[m_pos++]; }

    [[noreturn]] void fail(const QString& why) const {
        // One arg() call: a '%1' inside `why` (typed text) must not be taken for a marker.
        throw ParseError{
            QStringLiteral("%1 at position %2").arg(why, QString::number(current().position))};
    }

    void expect(const char* symbol) {
        if (!isSymbol(current(), symbol))
            fail(current().kind == Token::Kind::End
                     ? QStringLiteral("'%1' expected at the end").arg(QLatin1String(symbol))
                     : QStringLiteral("'%1' expected instead of '%2'")
                           .arg(QLatin1String(symbol), current().text));
        ++m_pos;
    }

    // A whole or expression, at one more level of nesting.
    NodePtr orExpression() {
        Nested level(*this);
        return chain(Node::Kind::Or, "or", [this] { return andExpression(); });
    }

    NodePtr andExpression() {
        return chain(Node::Kind::And, "and", [this] { return notExpression(); });
    }

    // Operands joined by one word: a single operand as it is, several as one node that
    // holds them all, so that a long chain costs no depth anywhere.
    NodePtr chain(Node::Kind kind, const char* word, const std::function<NodePtr()>& operand) {
        NodePtr first = operand();
        if (!isWord(current(), word))
            return first;
        Node n;
        n.kind = kind;
        n.type = Type::Condition;
        n.args.push_back(asCondition(first));
        while (isWord(current(), word)) {
            ++m_pos;
            n.args.push_back(asCondition(operand()));
        }
        return makeNode(std::move(n));
    }

    NodePtr notExpression() {
        if (!isWord(current(), "not"))
            return comparison();
        ++m_pos;
        Nested level(*this);
        Node n;
        n.kind = Node::Kind::Not;
        n.type = Type::Condition;
        n.args = {asCondition(notExpression())};
        return makeNode(std::move(n));
    }

    // A number or text standing alone as a condition: true when it is not zero or blank.
    NodePtr asCondition(NodePtr operand) {
        if (operand->type == Type::Condition)
            return operand;
        Node zero;
        zero.kind = Node::Kind::Literal;
        zero.type = operand->type;
        zero.literal.type = operand->type;
        Node n;
        n.kind = Node::Kind::Compare;
        n.type = Type::Condition;
        n.name = QStringLiteral("<>");
        n.args = {operand, makeNode(std::move(zero))};
        return makeNode(std::move(n));
    }

    NodePtr comparison() {
        NodePtr left = operand();
        static const char* const operators[] = {"=", "<>", "~=", "<", ">", "<=", ">="};
        for (const char* op : operators) {
            if (!isSymbol(current(), op))
                continue;
            const Token& opToken = take();
            NodePtr right = operand();
            if (left->type == Type::Condition || right->type == Type::Condition ||
                left->type != right->type)
                throw ParseError{QStringLiteral("cannot compare %1 with %2 at position %3")
                                     .arg(QLatin1String(typeName(left->type)),
                                          QLatin1String(typeName(right->type)))
                                     .arg(opToken.position)};
            Node n;
            n.kind = Node::Kind::Compare;
            n.type = Type::Condition;
            n.name = opToken.text == u"~=" ? QStringLiteral("<>") : opToken.text;
            n.args = {left, right};
            NodePtr compare = makeNode(std::move(n));
            if (!compare->constant)
                checkScale(*left, *right, opToken);
            return compare;
        }
        return left;
    }

    // A number literal compared with a field is brought to the larger scale of the two
    // sides; it must still fit then.
    void checkScale(const Node& left, const Node& right, const Token& op) const {
        if (left.type != Type::Number)
            return;
        const int scale = std::max(left.scale, right.scale);
        for (const Node* side : {&left, &right})
            if (side->kind == Node::Kind::Literal &&
                side->literal.number.rounded(scale).overflowed())
                throw ParseError{
                    QStringLiteral("number %1 does not fit a comparison with %2 decimals at "
                                   "position %3")
                        .arg(side->literal.number.toString())
                        .arg(scale)
                        .arg(op.position)};
    }

    NodePtr operand() {
        const Token& t = current();
        if (t.kind != Token::Kind::Symbol && t.kind != Token::Kind::End)
            countTerm();
        switch (t.kind) {
        case Token::Kind::Number:
            return number(take());
        case Token::Kind::Text:
            return text(take());
        case Token::Kind::Name:
            return named();
        case Token::Kind::Symbol:
            if (isSymbol(t, "(")) {
                ++m_pos;
                NodePtr inner = orExpression();
                expect(")");
                return inner;
            }
            fail(QStringLiteral("unexpected '%1'").arg(t.text));
        case Token::Kind::End:
            fail(QStringLiteral("the expression ends too early"));
        }
        fail(QStringLiteral("unexpected '%1'").arg(t.text));
    }

    NodePtr number(const Token& t) {
        const std::optional<Decimal> d = Decimal::parse(t.text);
        if (!d)
            throw ParseError{
                QStringLiteral("number %1 is too long at position %2").arg(t.text).arg(t.position)};
        Node n;
        n.kind = Node::Kind::Literal;
        n.type = Type::Number;
        n.scale = d->scale();
        n.literal.type = Type::Number;
        n.literal.number = *d;
        return makeNode(std::move(n));
    }

    NodePtr text(const Token& t) {
        Node n;
        n.kind = Node::Kind::Literal;
        n.type = Type::Text;
        n.literal.type = Type::Text;
        n.literal.text = trimmedRight(t.text);
        return makeNode(std::move(n));
    }

    NodePtr named() {
        const Token& t = take();
        if (t.text.contains(QLatin1Char(':')))
            return field(t);
        if (isSymbol(current(), "("))
            return function(t);
        if (isWord(t, "and") || isWord(t, "or") || isWord(t, "not"))
            throw ParseError{QStringLiteral("'%1' needs a condition before it at position %2")
                                 .arg(t.text)
                                 .arg(t.position)};
        return variable(t);
    }

    NodePtr field(const Token& t) {
        const qsizetype colon = t.text.indexOf(QLatin1Char(':'));
        const QString prefix = t.text.left(colon);
        const TableDef& def = tableDef(m_table);
        const TableDef* owner = findTable(prefix);
        if (!owner)
            throw ParseError{QStringLiteral("unknown table prefix '%1' at position %2")
                                 .arg(prefix)
                                 .arg(t.position)};
        if (owner->table != m_table)
            throw ParseError{QStringLiteral("%1 is not a field of %2 at position %3")
                                 .arg(t.text, QLatin1String(def.label))
                                 .arg(t.position)};
        const int index = def.fieldIndex(QStringView(t.text).mid(colon + 1));
        if (index < 0)
            throw ParseError{
                QStringLiteral("unknown field '%1' at position %2").arg(t.text).arg(t.position)};
        const FieldDef& f = def.fields[index];
        Node n;
        n.kind = Node::Kind::Field;
        n.field = index;
        n.constant = false;
        n.type = f.type == FieldType::String ? Type::Text : Type::Number;
        n.scale = f.type == FieldType::Decimal ? f.decimals : 0;
        n.element = elementOf(f, t);
        return makeNode(std::move(n));
    }

    // The element number of an array field, "[k]" after its name.
    int elementOf(const FieldDef& f, const Token& name) {
        if (!isSymbol(current(), "[")) {
            if (f.elements > 1)
                fail(QStringLiteral("%1 needs an element number [1..%2]")
                         .arg(name.text)
                         .arg(f.elements));
            return 1;
        }
        if (f.elements == 1)
            fail(QStringLiteral("%1 has no elements").arg(name.text));
        ++m_pos;
        const Token& k = take();
        const int element = k.kind == Token::Kind::Number ? k.text.toInt() : 0;
        if (element < 1 || element > f.elements || k.text.contains(QLatin1Char('.')))
            throw ParseError{QStringLiteral("element number 1..%1 expected at position %2")
                                 .arg(f.elements)
                                 .arg(k.position)};
        expect("]");
        return element;
    }

    NodePtr function(const Token& t) {
        const QString name = t.text.toLower();
        const int arity = name == u"date"                                           ? 3
                          : (name == u"day" || name == u"month" || name == u"year") ? 1
                                                                                    : -1;
        if (arity < 0)
            throw ParseError{
                QStringLiteral("unknown function '%1' at position %2").arg(t.text).arg(t.position)};
        expect("(");
        // Its arguments are one level each, and the call itself costs more: its SQL nests
        // several levels deep.
        Nested call(*this, functionLevels - 1);
        Node n;
        n.kind = Node::Kind::Function;
        n.type = Type::Number;
        n.name = name;
        for (int i = 0; i < arity; ++i) {
            if (i > 0)
                expect(",");
            const qsizetype position = current().position;
            NodePtr arg = orExpression();
            if (arg->type != Type::Number)
                throw ParseError{QStringLiteral("%1() needs a number at position %2, not %3")
                                     .arg(name)
                                     .arg(position)
                                     .arg(QLatin1String(typeName(arg->type)))};
            n.args.push_back(arg);
        }
        expect(")");
        return makeNode(std::move(n));
    }

    NodePtr variable(const Token& t) {
        const QString name = t.text.toLower();
        const auto own = m_own.constFind(name);
        const std::function<QVariant()>* found =
            own != m_own.constEnd() ? &*own : findVariable(name);
        if (!found)
            throw ParseError{
                QStringLiteral("unknown name '%1' at position %2").arg(t.text).arg(t.position)};
        const QVariant sample = (*found)();
        Node n;
        n.kind = Node::Kind::Variable;
        n.name = t.text.toLower();
        n.read = *found;
        n.type = sample.typeId() == QMetaType::QString ? Type::Text : Type::Number;
        if (n.type == Type::Number && !sample.canConvert<qlonglong>())
            throw ParseError{QStringLiteral("variable '%1' has no usable value").arg(t.text)};
        return makeNode(std::move(n));
    }

    std::vector<Token> m_tokens;
    qsizetype m_pos = 0;
    Table m_table;
    const FilterVariables& m_own;
    int m_depth = 0;
    int m_terms = 0;
};

} // namespace

NodePtr parse(QStringView text, Table table, const FilterVariables& own) {
    return Parser(Tokenizer(text).tokens(), table, own).parse();
}

} // namespace lurm::filtering
