/*
 * Compiles a filter text against a data set into a tree of nodes, then evaluates that tree on the
 * data set's current field values. Lexer splits the text into tokens, and Parser descends by
 * precedence: or, and, not, comparison, + and -, * and /, unary minus, then primary. Each field
 * name is bound to its Field once, at compile time. accepts() evaluates the root anew on every
 * call, so it reads whatever record the fields show at that moment. Comparisons with null, or
 * between values that cannot be compared, give null, and truth() reads null as false.
 */
#include "filterexpression.h"

#include "dataset.h"
#include "dataseterror.h"
#include "fieldvalue.h"

#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <vector>

namespace
{

// A time is its Julian day times this value plus the milliseconds into the day, so a date compares
// equal to a date-time at its midnight.
constexpr qint64 DayMs = 86'400'000;

// One value met while evaluating: a text is a view, kept alive by `holder` when
// it is not a view into the data set itself.
struct Value {
    // Only the member that kind selects is meaningful. Number holds exact decimals from Integer,
    // Decimal and Money fields and from literals; Real holds doubles from Float fields and from
    // division.
    enum Kind { Null, Number, Real, Text, Time, Bool };
    Kind kind = Null;
    Decimal number;
    double real = 0;
    QStringView text;
    QString holder;
    qint64 time = 0; // milliseconds from the Julian day 0, dates at midnight
    bool flag = false;

    static Value ofNumber(const Decimal &d)
    {
        Value v;
        v.kind = Number;
        v.number = d;
        return v;
    }
    static Value ofReal(double d)
    {
        Value v;
        v.kind = Real;
        v.real = d;
        return v;
    }
    static Value ofBool(bool b)
    {
        Value v;
        v.kind = Bool;
        v.flag = b;
        return v;
    }
    static Value ofTime(qint64 t)
    {
        Value v;
        v.kind = Time;
        v.time = t;
        return v;
    }
    static Value ofText(QString s)
    {
        Value v;
        v.kind = Text;
        v.holder = std::move(s);
        // The view is set to this Value's holder, but a copy of the Value still views the original
        // holder. That is why LiteralNode points it again.
        v.text = v.holder;
        return v;
    }
    bool isNumeric() const { return kind == Number || kind == Real; }
    double asReal() const { return kind == Real ? real : number.toDouble(); }
    // Only a non-zero number or true counts as true. Null, text and times are false, which is how
    // a null comparison ends up rejecting a row.
    bool truth() const
    {
        switch (kind) {
        case Bool:
            return flag;
        case Number:
            return !number.isZero();
        case Real:
            return real != 0;
        default:
            return false;
        }
    }
};

std::optional<Value> timeOfText(QStringView text)
{
    // Text is read under the same date-time rules as a field value and measured like FieldNode's
    // times: 06:00 gives its day times DayMs plus 21,600,000.
    QDateTime dt = fieldvalue::toDateTime(QVariant(text.toString()));
    if (!dt.isValid())
        return std::nullopt;
    return Value::ofTime(dt.date().toJulianDay() * DayMs + dt.time().msecsSinceStartOfDay());
}

std::optional<Value> numberOfText(QStringView text)
{
    auto n = fieldvalue::toNumber(QVariant(text.toString()));
    if (!n)
        return std::nullopt;
    return Value::ofNumber(*n);
}

} // namespace

struct FilterExpression::Node {
    virtual ~Node() = default;
    virtual Value eval() const = 0;
    // field() names the field a node reads, so the parser can coerce a literal facing it to that
    // field's type. isLiteral marks the nodes that coercion may replace.
    virtual const Field *field() const { return nullptr; }
    virtual bool isLiteral() const { return false; }
};

namespace
{

using Node = FilterExpression::Node;
using NodePtr = std::unique_ptr<Node>;

struct LiteralNode : Node {
    explicit LiteralNode(Value v) : value(std::move(v))
    {
        // A view copied along with the Value refers to the source's holder, so the node points it
        // at its own holder.
        if (value.kind == Value::Text)
            value.text = value.holder;
    }
    Value eval() const override
    {
        // Each evaluation returns a copy whose view is set again, this time to the copy's own
        // holder.
        Value v = value;
        if (v.kind == Value::Text)
            v.text = v.holder;
        return v;
    }
    bool isLiteral() const override { return true; }
    Value value;
};

struct FieldNode : Node {
    explicit FieldNode(const Field *f) : target(f) {}
    Value eval() const override
    {
        // A null field reads as Null whatever its type.
        if (target->isNull())
            return {};
        switch (target->type()) {
        case FieldType::Integer:
        case FieldType::Decimal:
        case FieldType::Money:
            // Integer, Decimal and Money all read as exact decimals, so amounts are compared
            // without floating point.
            return Value::ofNumber(target->asDecimal());
        case FieldType::Float:
            return Value::ofReal(target->asFloat());
        case FieldType::Text: {
            Value v;
            v.kind = Value::Text;
            v.text = target->textView(v.holder);
            return v;
        }
        case FieldType::Date:
            return Value::ofTime(target->asDate().toJulianDay() * DayMs);
        case FieldType::DateTime: {
            QDateTime dt = target->asDateTime();
            return Value::ofTime(dt.date().toJulianDay() * DayMs +
                                 dt.time().msecsSinceStartOfDay());
        }
        case FieldType::Boolean:
            return Value::ofBool(target->asBoolean());
        case FieldType::Blob:
            return {};
        }
        return {};
    }
    const Field *field() const override { return target; }
    const Field *target;
};

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };

// Orders two values; nullopt when either is null or they cannot be compared.
std::optional<int> order(const Value &a, const Value &b, Qt::CaseSensitivity cs)
{
    // Null on either side gives no order, so = and <> both fail to hold and the row is rejected
    // either way.
    if (a.kind == Value::Null || b.kind == Value::Null)
        return std::nullopt;
    auto sign = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    // Two exact numbers compare exactly. Once either side is Real, both are compared as doubles.
    if (a.kind == Value::Number && b.kind == Value::Number) {
        auto c = a.number <=> b.number;
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a.isNumeric() && b.isNumeric())
        return sign(a.asReal(), b.asReal());
    if (a.kind == Value::Text && b.kind == Value::Text)
        return sign(a.text.compare(b.text, cs), 0);
    if (a.kind == Value::Time && b.kind == Value::Time)
        return sign(a.time, b.time);
    if (a.kind == Value::Bool && b.kind == Value::Bool)
        return sign(int(a.flag), int(b.flag));
    // Text against a time is read as a date-time, and text against a number is read as a number,
    // on every evaluation: a Text field holding 'A1' compared with 100 gives no order.
    if (a.kind == Value::Text || b.kind == Value::Text) {
        const bool textFirst = a.kind == Value::Text;
        const Value &text = textFirst ? a : b;
        const Value &other = textFirst ? b : a;
        std::optional<Value> converted = other.kind == Value::Time ? timeOfText(text.text)
                                         : other.isNumeric()       ? numberOfText(text.text)
                                                                   : std::nullopt;
        if (!converted)
            return std::nullopt;
        return textFirst ? order(*converted, other, cs) : order(other, *converted, cs);
    }
    // Any other mix, such as a bool against a number, does not compare.
    return std::nullopt;
}

bool holds(Op op, int c)
{
    switch (op) {
    case Op::Eq:
        return c == 0;
    case Op::Ne:
        return c != 0;
    case Op::Lt:
        return c < 0;
    case Op::Le:
        return c <= 0;
    case Op::Gt:
        return c > 0;
    case Op::Ge:
        return c >= 0;
    }
    return false;
}

struct CompareNode : Node {
    CompareNode(Op o, NodePtr l, NodePtr r, Qt::CaseSensitivity c)
        : op(o), left(std::move(l)), right(std::move(r)), cs(c)
    {
    }
    Value eval() const override
    {
        // No order gives Null rather than false, so a NotNode above this node keeps the null.
        auto c = order(left->eval(), right->eval(), cs);
        return c ? Value::ofBool(holds(op, *c)) : Value();
    }
    Op op;
    NodePtr left, right;
    Qt::CaseSensitivity cs;
};

struct PrefixNode : Node {
    PrefixNode(NodePtr l, QString p, bool n, Qt::CaseSensitivity c)
        : left(std::move(l)), prefix(std::move(p)), negate(n), cs(c)
    {
    }
    Value eval() const override
    {
        Value v = left->eval();
        if (v.kind != Value::Text)
            return {};
        // Comparing with negate turns the same test into the <> form: name <> 'Ab*' holds for
        // texts that do not start with Ab. A value that is not text, null included, gives Null.
        return Value::ofBool(v.text.startsWith(prefix, cs) != negate);
    }
    NodePtr left;
    QString prefix;
    bool negate;
    Qt::CaseSensitivity cs;
};

struct LikeNode : Node {
    LikeNode(NodePtr l, const QString &pattern, bool n, Qt::CaseSensitivity c)
        : left(std::move(l)), negate(n)
    {
        // Translates the pattern: % becomes .*, _ becomes any one character, and every other
        // character is escaped, so a '.' in the pattern matches only a dot.
        QString rx;
        for (QChar ch : pattern) {
            if (ch == u'%')
                rx += QStringLiteral(".*");
            else if (ch == u'_')
                rx += u'.';
            else
                rx += QRegularExpression::escape(QString(ch));
        }
        QRegularExpression::PatternOptions options = QRegularExpression::DotMatchesEverythingOption;
        if (c == Qt::CaseInsensitive)
            options |= QRegularExpression::CaseInsensitiveOption;
        // Because the pattern is anchored it must cover the whole text, and because dots match
        // everything, % also spans line breaks: 'Ab%' matches Abc but not xAbc.
        regex = QRegularExpression(QRegularExpression::anchoredPattern(rx), options);
    }
    Value eval() const override
    {
        Value v = left->eval();
        if (v.kind != Value::Text)
            return {};
        return Value::ofBool(regex.match(v.text.toString()).hasMatch() != negate);
    }
    NodePtr left;
    QRegularExpression regex;
    bool negate;
};

struct InNode : Node {
    Value eval() const override
    {
        Value v = left->eval();
        // A null left side gives Null. Otherwise the first item that orders equal ends the scan.
        // Items that are null or cannot be compared are passed over, and no match gives false, or
        // true under not in.
        if (v.kind == Value::Null)
            return {};
        for (const NodePtr &item : items) {
            auto c = order(v, item->eval(), cs);
            if (c && *c == 0)
                return Value::ofBool(!negate);
        }
        return Value::ofBool(negate);
    }
    NodePtr left;
    std::vector<NodePtr> items;
    bool negate = false;
    Qt::CaseSensitivity cs = Qt::CaseSensitive;
};

struct IsNullNode : Node {
    IsNullNode(NodePtr e, bool n) : inner(std::move(e)), negate(n) {}
    Value eval() const override
    {
        // The result is always a bool and never Null, so is null can be negated and combined like
        // any other condition.
        return Value::ofBool((inner->eval().kind == Value::Null) != negate);
    }
    NodePtr inner;
    bool negate;
};

struct LogicNode : Node {
    LogicNode(bool a, NodePtr l, NodePtr r) : isAnd(a), left(std::move(l)), right(std::move(r)) {}
    Value eval() const override
    {
        // Evaluation short-circuits: and stops on false and or stops on true. The result is always
        // a bool, so a Null operand already counts as false here: not (a = 1 and b = 2) with a
        // null gives true.
        const bool l = left->eval().truth();
        if (isAnd ? !l : l)
            return Value::ofBool(l);
        return Value::ofBool(right->eval().truth());
    }
    bool isAnd;
    NodePtr left, right;
};

struct NotNode : Node {
    explicit NotNode(NodePtr e) : inner(std::move(e)) {}
    Value eval() const override
    {
        Value v = inner->eval();
        // Null stays Null, so not (a = 1) rejects a row whose a is null, just as a = 1 does.
        return v.kind == Value::Null ? Value() : Value::ofBool(!v.truth());
    }
    NodePtr inner;
};

struct ArithmeticNode : Node {
    ArithmeticNode(QChar o, NodePtr l, NodePtr r) : op(o), left(std::move(l)), right(std::move(r))
    {
    }
    Value eval() const override
    {
        Value a = left->eval(), b = right->eval();
        // Text operands are read as numbers, and text that cannot be read becomes Null.
        if (a.kind == Value::Text)
            a = numberOfText(a.text).value_or(Value());
        if (b.kind == Value::Text)
            b = numberOfText(b.text).value_or(Value());
        if (!a.isNumeric() || !b.isNumeric())
            return {};
        // Division always gives a double, even of two exact numbers, and a zero divisor gives Null
        // instead of infinity.
        if (op == u'/') {
            const double d = b.asReal();
            return d == 0 ? Value() : Value::ofReal(a.asReal() / d);
        }
        // Sums, differences and products of two exact numbers stay exact. With a Real on either
        // side, they are done in doubles.
        if (a.kind == Value::Number && b.kind == Value::Number) {
            switch (op.unicode()) {
            case u'+':
                return Value::ofNumber(a.number + b.number);
            case u'-':
                return Value::ofNumber(a.number - b.number);
            default:
                return Value::ofNumber(a.number * b.number);
            }
        }
        switch (op.unicode()) {
        case u'+':
            return Value::ofReal(a.asReal() + b.asReal());
        case u'-':
            return Value::ofReal(a.asReal() - b.asReal());
        default:
            return Value::ofReal(a.asReal() * b.asReal());
        }
    }
    QChar op;
    NodePtr left, right;
};

struct Token {
    enum Kind { End, Name, Word, String, Number, Symbol };
    Kind kind = End;
    QString text;
};

class Lexer
{
public:
    explicit Lexer(const QString &text) : m_text(text) {}

    Token next()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
        if (m_at >= m_text.size())
            return {};
        const QChar c = m_text[m_at];
        // Single quotes make a string literal. Double quotes and brackets make a field name, so
        // [unit price] or "null" can name fields that no bare word could.
        if (c == u'\'')
            return quoted(u'\'', Token::String);
        if (c == u'"')
            return quoted(u'"', Token::Name);
        if (c == u'[')
            return quoted(u']', Token::Name);
        // A number may start with a dot before a digit, as in .5. The lexer gathers digits and
        // dots without checking them, so "1.2.3" is left for Decimal::parse in primary to refuse.
        if (c.isDigit() || (c == u'.' && m_at + 1 < m_text.size() && m_text[m_at + 1].isDigit()))
            return number();
        if (c.isLetter() || c == u'_')
            return word();
        // Two-character operators are tried before single ones, so <= is one token and never <
        // followed by =.
        for (const char *op : {"<>", "!=", "<=", ">="}) {
            if (QStringView(m_text).mid(m_at, 2) == QLatin1String(op)) {
                m_at += 2;
                return {Token::Symbol, QLatin1String(op)};
            }
        }
        if (QStringLiteral("=<>+-*/(),").contains(c)) {
            ++m_at;
            return {Token::Symbol, QString(c)};
        }
        // Any other character is an error, and the message quotes up to ten characters from where
        // reading stopped.
        throw DataSetError(QStringLiteral("过滤条件有误：'%1'附近").arg(m_text.mid(m_at, 10)));
    }

private:
    Token quoted(QChar close, Token::Kind kind)
    {
        QString out;
        for (++m_at; m_at < m_text.size(); ++m_at) {
            if (m_text[m_at] == close) {
                // Inside single quotes a doubled quote stands for one quote, so 'it''s' reads as
                // it's. Names in double quotes or brackets have no such escape.
                if (close == u'\'' && m_at + 1 < m_text.size() && m_text[m_at + 1] == u'\'') {
                    out += u'\'';
                    ++m_at;
                    continue;
                }
                ++m_at;
                return {kind, out};
            }
            out += m_text[m_at];
        }
        throw DataSetError(QStringLiteral("过滤条件有误：引号未结束"));
    }
    Token number()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && (m_text[m_at].isDigit() || m_text[m_at] == u'.'))
            ++m_at;
        return {Token::Number, m_text.mid(start, m_at - start)};
    }
    Token word()
    {
        const qsizetype start = m_at;
        while (m_at < m_text.size() && (m_text[m_at].isLetterOrNumber() || m_text[m_at] == u'_'))
            ++m_at;
        return {Token::Word, m_text.mid(start, m_at - start)};
    }

    // The text is held by reference, so it must outlive the lexer. Parser keeps both only for the
    // length of compile.
    const QString &m_text;
    qsizetype m_at = 0;
};

class Parser
{
public:
    Parser(const QString &text, const DataSet &dataSet, const FilterOptions &options)
        : m_lexer(text), m_dataSet(dataSet),
          m_cs(options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive),
          m_partial(!options.noPartialCompare)
    {
        // Reads the first token, so every parse step finds m_token already holding the token it is
        // to look at.
        advance();
    }

    NodePtr parse()
    {
        NodePtr root = orExpr();
        // Text left over after a whole expression is an error, as in a = 1 b or the chained a = b
        // = c.
        if (m_token.kind != Token::End)
            fail();
        return root;
    }

private:
    [[noreturn]] void fail() const
    {
        throw DataSetError(QStringLiteral("过滤条件有误：'%1'").arg(m_token.text));
    }
    void advance() { m_token = m_lexer.next(); }
    bool isWord(const char *word) const
    {
        // Keywords are bare words matched without regard to case. Quoted names never match, so a
        // field may be called [and].
        return m_token.kind == Token::Word &&
               m_token.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *symbol) const
    {
        return m_token.kind == Token::Symbol && m_token.text == QLatin1String(symbol);
    }
    void expectSymbol(const char *symbol)
    {
        if (!isSymbol(symbol))
            fail();
        advance();
    }

    NodePtr orExpr()
    {
        NodePtr left = andExpr();
        while (isWord("or")) {
            advance();
            // Chains are left-associative, so a or b or c becomes (a or b) or c. and binds tighter
            // than or.
            left = std::make_unique<LogicNode>(false, std::move(left), andExpr());
        }
        return left;
    }
    NodePtr andExpr()
    {
        NodePtr left = notExpr();
        while (isWord("and")) {
            advance();
            left = std::make_unique<LogicNode>(true, std::move(left), notExpr());
        }
        return left;
    }
    NodePtr notExpr()
    {
        if (isWord("not")) {
            advance();
            // not applies to another not-expression, so not not x is allowed, and not binds
            // tighter than and.
            return std::make_unique<NotNode>(notExpr());
        }
        return comparison();
    }
    NodePtr comparison()
    {
        NodePtr left = additive();
        // After an operand may come is [not] null, [not] like 'pattern', [not] in (list), or at
        // most one comparison operator. With none of these, the operand stands alone and its truth
        // is used as it is.
        if (isWord("is")) {
            advance();
            bool negate = isWord("not");
            if (negate)
                advance();
            if (!isWord("null"))
                fail();
            advance();
            return std::make_unique<IsNullNode>(std::move(left), negate);
        }
        bool negate = false;
        if (isWord("not")) {
            advance();
            negate = true;
            // A not in this position must be followed by like or in. Other uses of not are handled
            // by notExpr, before the operand.
            if (!isWord("like") && !isWord("in"))
                fail();
        }
        if (isWord("like")) {
            advance();
            if (m_token.kind != Token::String)
                fail();
            QString pattern = m_token.text;
            advance();
            return std::make_unique<LikeNode>(std::move(left), pattern, negate, m_cs);
        }
        if (isWord("in"))
            return inList(std::move(left), negate);
        static const struct {
            const char *symbol;
            Op op;
        } ops[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"!=", Op::Ne}, {"<", Op::Lt},
                   {"<=", Op::Le}, {">", Op::Gt},  {">=", Op::Ge}};
        for (const auto &entry : ops) {
            if (isSymbol(entry.symbol)) {
                advance();
                // The right side is an additive expression, so a comparison binds looser than
                // arithmetic: a + 1 > b - 2.
                return compare(entry.op, std::move(left), additive());
            }
        }
        return left;
    }
    NodePtr inList(NodePtr left, bool negate)
    {
        // Consumes the word in. Each item is coerced to the left side's field, so price in ('1',
        // '2.50') compares numbers.
        advance();
        expectSymbol("(");
        auto node = std::make_unique<InNode>();
        node->negate = negate;
        node->cs = m_cs;
        for (;;) {
            node->items.push_back(coerced(additive(), left->field()));
            if (!isSymbol(","))
                break;
            advance();
        }
        expectSymbol(")");
        node->left = std::move(left);
        return node;
    }
    NodePtr compare(Op op, NodePtr left, NodePtr right)
    {
        if (!left->isLiteral() && right->isLiteral())
            right = coerced(std::move(right), left->field());
        else if (left->isLiteral() && !right->isLiteral())
            left = coerced(std::move(left), right->field());
        auto *literal = dynamic_cast<LiteralNode *>(right.get());
        // In partial compare, an = or <> whose right side is still a text literal ending in *
        // becomes a prefix test: name = 'Ab*' matches Abc. The literal must be on the right, and
        // text that coercion turned into a number or a time no longer qualifies.
        if (m_partial && (op == Op::Eq || op == Op::Ne) && literal &&
            literal->value.kind == Value::Text && literal->value.holder.endsWith(u'*')) {
            QString prefix = literal->value.holder.chopped(1);
            return std::make_unique<PrefixNode>(std::move(left), prefix, op == Op::Ne, m_cs);
        }
        return std::make_unique<CompareNode>(op, std::move(left), std::move(right), m_cs);
    }
    // A text literal compared with a date or number field is read once, here.
    static NodePtr coerced(NodePtr node, const Field *field)
    {
        auto *literal = dynamic_cast<LiteralNode *>(node.get());
        // Only a text literal next to a field of date or numeric type is read. Text that cannot be
        // read stays text, and order tries it again on every row.
        if (!literal || !field || literal->value.kind != Value::Text)
            return node;
        std::optional<Value> v;
        if (fieldvalue::isTemporalType(field->type()))
            v = timeOfText(literal->value.holder);
        else if (fieldvalue::isNumericType(field->type()))
            v = numberOfText(literal->value.holder);
        return v ? std::make_unique<LiteralNode>(*v) : std::move(node);
    }
    NodePtr additive()
    {
        NodePtr left = multiplicative();
        while (isSymbol("+") || isSymbol("-")) {
            QChar op = m_token.text[0];
            advance();
            left = std::make_unique<ArithmeticNode>(op, std::move(left), multiplicative());
        }
        return left;
    }
    NodePtr multiplicative()
    {
        NodePtr left = unary();
        while (isSymbol("*") || isSymbol("/")) {
            QChar op = m_token.text[0];
            advance();
            left = std::make_unique<ArithmeticNode>(op, std::move(left), unary());
        }
        return left;
    }
    NodePtr unary()
    {
        // Unary minus is built as 0 minus the operand, so minus a Real gives a Real, and minus
        // text gives the negated number read from that text.
        if (isSymbol("-")) {
            advance();
            auto zero = std::make_unique<LiteralNode>(Value::ofNumber(Decimal()));
            return std::make_unique<ArithmeticNode>(u'-', std::move(zero), unary());
        }
        return primary();
    }
    NodePtr primary()
    {
        Token t = m_token;
        if (t.kind == Token::End)
            fail();
        // The token is consumed before it is examined, so the cases below read its copy t.
        advance();
        switch (t.kind) {
        case Token::String:
            return std::make_unique<LiteralNode>(Value::ofText(t.text));
        case Token::Number: {
            auto n = Decimal::parse(t.text);
            if (!n)
                fail();
            return std::make_unique<LiteralNode>(Value::ofNumber(*n));
        }
        case Token::Name:
            return fieldNode(t.text);
        case Token::Word:
            // Bare null, true and false are literals, in any letter case. Every other bare word is
            // a field name.
            if (t.text.compare(u"null", Qt::CaseInsensitive) == 0)
                return std::make_unique<LiteralNode>(Value());
            if (t.text.compare(u"true", Qt::CaseInsensitive) == 0)
                return std::make_unique<LiteralNode>(Value::ofBool(true));
            if (t.text.compare(u"false", Qt::CaseInsensitive) == 0)
                return std::make_unique<LiteralNode>(Value::ofBool(false));
            return fieldNode(t.text);
        default:
            if (t.text == u"(") {
                NodePtr inner = orExpr();
                expectSymbol(")");
                return inner;
            }
            // Puts the token back so that the error message quotes it.
            m_token = t;
            fail();
        }
        fail();
    }
    NodePtr fieldNode(const QString &name)
    {
        return std::make_unique<FieldNode>(m_dataSet.fieldByName(name));
    }

    Lexer m_lexer;
    Token m_token;
    const DataSet &m_dataSet;
    Qt::CaseSensitivity m_cs;
    bool m_partial;
};

} // namespace

std::unique_ptr<FilterExpression>
FilterExpression::compile(const QString &text, const DataSet &dataSet, const FilterOptions &options)
{
    // Blank text compiles to no expression at all, returned as nullptr.
    if (text.trimmed().isEmpty())
        return nullptr;
    Parser parser(text, dataSet, options);
    return std::unique_ptr<FilterExpression>(new FilterExpression(parser.parse()));
}

FilterExpression::FilterExpression(std::unique_ptr<Node> root) : m_root(std::move(root)) {}

FilterExpression::~FilterExpression() = default;

bool FilterExpression::accepts() const
{
    // A Null result, for example from a null comparison, rejects the row. A bare numeric field
    // accepts when its value is not zero.
    return m_root->eval().truth();
}
