// The filter language: comparisons (= <> ~= < > <= >=) of fields, registered variables,
// whole or decimal numbers, 'quoted' texts and the date functions date(m,d,y), day(x),
// month(x), year(x), joined by and, or, not and brackets. Names and words are
// case-insensitive; a field is written with its table's prefix (PRA:data), an element
// of an array field with its number (NEZ:shtuk[3]).
//
// A filter is parsed once into a tree. Every part of the tree that involves no field
// becomes one bound parameter, evaluated from the variables each time the view loads;
// the parts over fields become SQL over the table's columns. Texts are stored without
// trailing blanks, so text values are bound without them too: comparisons ignore
// trailing blanks and are otherwise exact (case counts). Decimal columns hold scaled
// whole numbers, so both sides of a comparison are brought to the larger scale.

#include "data/filter.h"

#include "data/dates.h"
#include "data/globals.h"
#include "data/record.h"
#include "data/tables.h"

#include <QHash>
#include <memory>
#include <optional>

namespace lurm {
namespace {

// ---------------------------------------------------------------------------
// Registered variables

// Lower-case name -> the function that reads the variable's current value.
QHash<QString, std::function<QVariant()>>& variables() {
    static QHash<QString, std::function<QVariant()>> registry;
    return registry;
}

// ---------------------------------------------------------------------------
// Values and the tree

enum class Type { Number, Text, Condition };

struct Value {
    Type type = Type::Number;
    Decimal number;
    QString text;
    bool condition = false;
};

struct Node;
using NodePtr = std::shared_ptr<const Node>;

struct Node {
    enum class Kind { Literal, Variable, Field, Function, Compare, And, Or, Not };

    Kind kind = Kind::Literal;
    Type type = Type::Number;
    int scale = 0;                  // decimals of a number
    Value literal;                  // Literal
    QString name;                   // Variable, Function (lower case), Compare (operator)
    std::function<QVariant()> read; // Variable
    int field = -1;                 // Field
    int element = 1;                // Field
    std::vector<NodePtr> args;      // Function arguments, operands
    bool constant = true;           // no field anywhere below
};

// ---------------------------------------------------------------------------
// Tokens

struct Token {
    enum class Kind { End, Name, Number, Text, Symbol };
    Kind kind = Kind::End;
    QString text; // a name as written, a number's digits, a text's content, a symbol
    qsizetype position = 0;
};

// Thrown inside the parser only; compileFilter() turns it into Err::InvalidFilter.
struct ParseError {
    QString text;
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

    NodePtr orExpression() {
        NodePtr left = andExpression();
        while (isWord(current(), "or")) {
            ++m_pos;
            left = logic(Node::Kind::Or, left, andExpression());
        }
        return left;
    }

    NodePtr andExpression() {
        NodePtr left = notExpression();
        while (isWord(current(), "and")) {
            ++m_pos;
            left = logic(Node::Kind::And, left, notExpression());
        }
        return left;
    }

    NodePtr notExpression() {
        if (!isWord(current(), "not"))
            return comparison();
        ++m_pos;
        Node n;
        n.kind = Node::Kind::Not;
        n.type = Type::Condition;
        n.args = {asCondition(notExpression())};
        return makeNode(std::move(n));
    }

    NodePtr logic(Node::Kind kind, NodePtr left, NodePtr right) {
        Node n;
        n.kind = kind;
        n.type = Type::Condition;
        n.args = {asCondition(left), asCondition(right)};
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
            return makeNode(std::move(n));
        }
        return left;
    }

    NodePtr operand() {
        const Token& t = current();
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
        const std::function<QVariant()>* found = lookUp(t.text.toLower());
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

    // The owner's variable of that name, else the registered one; null when neither.
    const std::function<QVariant()>* lookUp(const QString& name) const {
        if (auto own = m_own.constFind(name); own != m_own.constEnd())
            return &*own;
        if (auto registered = variables().constFind(name); registered != variables().constEnd())
            return &*registered;
        return nullptr;
    }

    std::vector<Token> m_tokens;
    qsizetype m_pos = 0;
    Table m_table;
    const FilterVariables& m_own;
};

// ---------------------------------------------------------------------------
// Evaluation of the parts without fields (at every reload)

Value evaluate(const Node& n);

std::int64_t whole(const Node& n) {
    return evaluate(n).number.toWhole();
}

Value numberValue(Decimal d) {
    Value v;
    v.type = Type::Number;
    v.number = d;
    return v;
}

Value conditionValue(bool b) {
    Value v;
    v.type = Type::Condition;
    v.condition = b;
    return v;
}

bool compare(const QString& op, int order) {
    if (op == u"=")
        return order == 0;
    if (op == u"<>")
        return order != 0;
    if (op == u"<")
        return order < 0;
    if (op == u">")
        return order > 0;
    if (op == u"<=")
        return order <= 0;
    return order >= 0;
}

int order(const Value& a, const Value& b) {
    if (a.type == Type::Text)
        return QString::compare(a.text, b.text);
    const auto o = a.number <=> b.number;
    return o < 0 ? -1 : o > 0 ? 1 : 0;
}

Value evaluateFunction(const Node& n) {
    if (n.name == u"date")
        return numberValue(dates::date(whole(*n.args[0]), whole(*n.args[1]), whole(*n.args[2])));
    const std::int64_t day = whole(*n.args[0]);
    if (n.name == u"day")
        return numberValue(dates::day(day));
    if (n.name == u"month")
        return numberValue(dates::month(day));
    return numberValue(dates::year(day));
}

Value evaluate(const Node& n) {
    switch (n.kind) {
    case Node::Kind::Literal:
        return n.literal;
    case Node::Kind::Variable: {
        const QVariant v = n.read();
        Value out;
        out.type = n.type;
        if (n.type == Type::Text)
            out.text = trimmedRight(v.toString());
        else
            out.number = Decimal(v.toLongLong());
        return out;
    }
    case Node::Kind::Function:
        return evaluateFunction(n);
    case Node::Kind::Compare:
        return conditionValue(compare(n.name, order(evaluate(*n.args[0]), evaluate(*n.args[1]))));
    case Node::Kind::And:
        return conditionValue(evaluate(*n.args[0]).condition && evaluate(*n.args[1]).condition);
    case Node::Kind::Or:
        return conditionValue(evaluate(*n.args[0]).condition || evaluate(*n.args[1]).condition);
    case Node::Kind::Not:
        return conditionValue(!evaluate(*n.args[0]).condition);
    case Node::Kind::Field:
        break; // never constant
    }
    return {};
}

// ---------------------------------------------------------------------------
// SQL for the parts over fields

class SqlWriter {
public:
    explicit SqlWriter(Table table) : m_def(tableDef(table)) {}

    SqlFilter write(const NodePtr& tree) {
        SqlFilter out;
        out.condition = condition(tree);
        out.arguments = std::move(m_arguments);
        return out;
    }

private:
    // A bound parameter: the value of a part without fields, read at every reload. A
    // number is bound as a whole number at `scale` decimals.
    QString parameter(const NodePtr& n, int scale) {
        m_arguments.push_back([n, scale]() -> QVariant {
            const Value v = evaluate(*n);
            switch (v.type) {
            case Type::Text:
                return v.text;
            case Type::Condition:
                return qlonglong(v.condition ? 1 : 0);
            case Type::Number:
                break;
            }
            return qlonglong(v.number.rounded(scale).units());
        });
        return QStringLiteral("?");
    }

    // SQL is put together by concatenation: it is text that others insert with arg().
    QString condition(const NodePtr& n) {
        if (n->constant)
            return parameter(n, 0);
        if (n->kind == Node::Kind::Not)
            return QStringLiteral("(NOT ") + condition(n->args[0]) + QLatin1Char(')');
        // Each side is written before the next one (not as two arguments of one call,
        // whose order C++ leaves open), so that the parameters follow their placeholders.
        const NodePtr& a = n->args[0];
        const NodePtr& b = n->args[1];
        if (n->kind == Node::Kind::And || n->kind == Node::Kind::Or) {
            const QString left = condition(a);
            const QString right = condition(b);
            return join(
                left, n->kind == Node::Kind::And ? QStringLiteral(" AND ") : QStringLiteral(" OR "),
                right);
        }
        // A comparison: both sides at the same scale.
        const int scale = std::max(a->scale, b->scale);
        const QString left = operand(a, scale);
        const QString right = operand(b, scale);
        return join(left, QLatin1Char(' ') + n->name + QLatin1Char(' '), right);
    }

    static QString join(const QString& a, const QString& op, const QString& b) {
        return QLatin1Char('(') + a + op + b + QLatin1Char(')');
    }

    // A number or text operand; numbers as whole numbers at `scale` decimals.
    QString operand(const NodePtr& n, int scale) {
        if (n->constant)
            return parameter(n, scale);
        if (n->type == Type::Text)
            return column(*n);
        const QString sql = n->kind == Node::Kind::Field ? column(*n) : function(*n);
        if (scale <= n->scale)
            return sql;
        return join(sql, QStringLiteral(" * "), QString::number(powerOfTen(scale - n->scale)));
    }

    QString column(const Node& n) {
        return QLatin1Char('"') + columnName(m_def.fields[n.field], n.element) + QLatin1Char('"');
    }

    // A number as a whole number, its fraction cut (the date functions work on whole
    // day numbers).
    QString wholeNumber(const NodePtr& n) {
        if (n->constant)
            return parameter(n, 0);
        const QString sql = operand(n, n->scale);
        if (n->scale == 0)
            return sql;
        return join(sql, QStringLiteral(" / "), QString::number(powerOfTen(n->scale)));
    }

    static bool isPartOf(const NodePtr& n, QStringView function, const Node& field) {
        return n->kind == Node::Kind::Function && n->name == function &&
               n->args[0]->kind == Node::Kind::Field && n->args[0]->field == field.field &&
               n->args[0]->element == field.element;
    }

    // date(month(x), day(x), year(x)) of one field, the way the filters rebuild a date.
    static bool rebuildsField(const Node& n) {
        const NodePtr& m = n.args[0];
        if (m->kind != Node::Kind::Function || m->args[0]->kind != Node::Kind::Field)
            return false;
        const Node& field = *m->args[0];
        return isPartOf(m, QStringLiteral("month"), field) &&
               isPartOf(n.args[1], QStringLiteral("day"), field) &&
               isPartOf(n.args[2], QStringLiteral("year"), field);
    }

    // Day numbers run from dates::firstDay to dates::lastDay (the years 1 to 9999);
    // SQLite's calendar functions take Julian day numbers, which begin at noon, hence
    // the half day. Each argument is written once, in a subquery, so that its
    // parameters are bound once. The text holds no '%' (no strftime, printf or modulo):
    // the store composes its statements with QString::arg(), which would take a '%'
    // followed by digits for one of its own markers.
    QString function(const Node& n) {
        const QString first = QString::number(dates::firstDay);
        const QString last = QString::number(dates::lastDay);
        if (n.name == u"date") {
            // A stored day number rebuilt from its parts is that day number: keep it a
            // plain column so that an index on it serves the filter.
            if (rebuildsField(n))
                return column(*n.args[0]->args[0]);
            const QString m = wholeNumber(n.args[0]);
            const QString d = wholeNumber(n.args[1]);
            const QString y = wholeNumber(n.args[2]);
            // The first of the month as "yyyy-mm-01" (months past December run into the
            // next years), then the days counted on from it.
            const QString year = QStringLiteral("(y + (m - 1) / 12)");
            const QString monthOfYear = QStringLiteral("(m - 12 * ((m - 1) / 12))");
            const QString firstOfMonth = QStringLiteral("CAST(julianday(substr('000' || ") + year +
                                         QStringLiteral(", -4) || '-' || substr('0' || ") +
                                         monthOfYear +
                                         QStringLiteral(", -2) || '-01') + 0.5 AS INTEGER)");
            const QString valid = QStringLiteral("m >= 1 AND d >= 1 AND d <= ") + last +
                                  QStringLiteral(" AND y >= 1 AND ") + year +
                                  QStringLiteral(" <= 9999");
            return QStringLiteral("(SELECT CASE WHEN j BETWEEN ") + first +
                   QStringLiteral(" AND ") + last +
                   QStringLiteral(" THEN j ELSE 0 END FROM (SELECT CASE WHEN ") + valid +
                   QStringLiteral(" THEN ") + firstOfMonth +
                   QStringLiteral(" + d - 1 ELSE 0 END AS j FROM (SELECT ") + m +
                   QStringLiteral(" AS m, ") + d + QStringLiteral(" AS d, ") + y +
                   QStringLiteral(" AS y)))");
        }
        // date() gives "yyyy-mm-dd": the year from 1, the month from 6, the day from 9.
        const QString part = n.name == u"day"     ? QStringLiteral("9, 2")
                             : n.name == u"month" ? QStringLiteral("6, 2")
                                                  : QStringLiteral("1, 4");
        return QStringLiteral("(SELECT CASE WHEN x BETWEEN ") + first + QStringLiteral(" AND ") +
               last + QStringLiteral(" THEN CAST(substr(date(x - 0.5), ") + part +
               QStringLiteral(") AS INTEGER) ELSE 0 END FROM (SELECT ") + wholeNumber(n.args[0]) +
               QStringLiteral(" AS x))");
    }

    const TableDef& m_def;
    std::vector<std::function<QVariant()>> m_arguments;
};

} // namespace

CompiledFilter compileFilter(const QString& text, Table t, const FilterVariables& own) {
    CompiledFilter result;
    if (text.trimmed().isEmpty())
        return result; // no filter: every record
    try {
        Parser parser(Tokenizer(text).tokens(), t, own);
        result.sql = SqlWriter(t).write(parser.parse());
    } catch (const ParseError& e) {
        result.error = Err::InvalidFilter;
        result.errorText = QStringLiteral("Invalid filter: %1 in \"%2\"").arg(e.text, text);
        result.sql = {};
        report(result.error, result.errorText);
    }
    return result;
}

void registerVariable(const QString& name, std::function<QVariant()> read) {
    variables().insert(name.toLower(), std::move(read));
}

FilterVariables parameterVariables(const Parameters& p) {
    const Parameters* at = &p;
    return {
        {QStringLiteral("data"), [at] { return QVariant(qlonglong(at->data)); }},
        {QStringLiteral("dn"), [at] { return QVariant(qlonglong(at->dn)); }},
        {QStringLiteral("dk"), [at] { return QVariant(qlonglong(at->dk)); }},
        {QStringLiteral("mag"), [at] { return QVariant(at->mag); }},
        {QStringLiteral("reg"), [at] { return QVariant(at->reg); }},
    };
}

void registerStandardVariables() {
    const FilterVariables last = parameterVariables(lastChoices());
    for (auto it = last.constBegin(); it != last.constEnd(); ++it)
        registerVariable(it.key(), it.value());
}

} // namespace lurm
