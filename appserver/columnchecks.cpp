#include "columnchecks.h"

#include "decimal.h"
#include "gbk.h"
#include "remoteerror.h"
#include "schema.h"
#include "sqlparams.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <optional>

// Inside the namespace: the build puts several files in one unit.
namespace columnchecks
{
namespace
{

struct Token {
    enum Kind { Word, Placeholder, Open, Close, Comma, Dot, Equals, Other } kind;
    QString word; // a Word, lower-cased and unquoted
    int depth;    // parentheses open around it
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// The statement's tokens, with every "?" a placeholder: quoted texts and comments are
// skipped, quoted names are words.
QList<Token> tokens(QStringView sql)
{
    QList<Token> out;
    int depth = 0;
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
        } else if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? n : end;
        } else if (c == u'/' && i + 1 < n && sql[i + 1] == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && (sql[j] != u'\'' || (j + 1 < n && sql[j + 1] == u'\'' && ++j)))
                ++j;
            out.append({Token::Other, {}, depth});
            i = j + 1;
        } else if (c == u'"' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = sql.indexOf(close, i + 1);
            j = j < 0 ? n : j;
            out.append({Token::Word, sql.sliced(i + 1, j - i - 1).toString().toLower(), depth});
            i = j + 1;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            out.append({Token::Word, sql.sliced(i, j - i).toString().toLower(), depth});
            i = j;
        } else {
            Token::Kind kind = Token::Other;
            switch (c.unicode()) {
            case u'?':
                kind = Token::Placeholder;
                break;
            case u'(':
                kind = Token::Open;
                break;
            case u')':
                kind = Token::Close;
                --depth;
                break;
            case u',':
                kind = Token::Comma;
                break;
            case u'.':
                kind = Token::Dot;
                break;
            case u'=':
                kind = Token::Equals;
                break;
            default:
                break;
            }
            out.append({kind, {}, depth});
            if (kind == Token::Open)
                ++depth;
            ++i;
        }
    }
    return out;
}

// A column given a value, and the placeholder that gives it.
struct Assignment {
    QString column;
    int placeholder;
};

class StatementReader
{
public:
    explicit StatementReader(const QList<Token> &tokens) : m_tokens(tokens) {}

    // The table written and the columns that take a placeholder whole; no table when the
    // statement is of another shape.
    QString read(QList<Assignment> &assignments)
    {
        if (isWord(0, "insert"))
            return readInsert(assignments);
        if (isWord(0, "update"))
            return readUpdate(assignments);
        return {};
    }

private:
    bool isWord(qsizetype i, const char *word) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Token::Word &&
               m_tokens[i].word == QLatin1String(word);
    }
    bool is(qsizetype i, Token::Kind kind) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == kind;
    }

    // "name" or "schema.name" at `i`; `i` moves past it.
    QString name(qsizetype &i) const
    {
        if (!is(i, Token::Word))
            return {};
        QString out = m_tokens[i++].word;
        if (is(i, Token::Dot) && is(i + 1, Token::Word)) {
            out = m_tokens[i + 1].word;
            i += 2;
        }
        return out;
    }

    // The items of a list at `depth`, from `i` up to a token that `ends` says closes it.
    template <typename Ends> QList<QList<qsizetype>> items(qsizetype &i, int depth, Ends ends) const
    {
        QList<QList<qsizetype>> out{{}};
        for (; i < m_tokens.size() && !ends(m_tokens[i]); ++i) {
            if (m_tokens[i].kind == Token::Comma && m_tokens[i].depth == depth)
                out.append(QList<qsizetype>());
            else
                out.last().append(i);
        }
        return out;
    }

    // The placeholder an item is made of alone, or -1.
    int placeholderOf(const QList<qsizetype> &item) const
    {
        if (item.size() != 1 || m_tokens[item[0]].kind != Token::Placeholder)
            return -1;
        int number = 0;
        for (qsizetype i = 0; i < item[0]; ++i)
            number += m_tokens[i].kind == Token::Placeholder;
        return number;
    }

    void pair(const QStringList &columns, const QList<QList<qsizetype>> &values,
              QList<Assignment> &out) const
    {
        for (qsizetype k = 0; k < columns.size() && k < values.size(); ++k)
            if (const int p = placeholderOf(values[k]); p >= 0)
                out.append({columns[k], p});
    }

    QString readInsert(QList<Assignment> &out) const
    {
        qsizetype i = 1;
        while (i < m_tokens.size() && !isWord(i, "into"))
            ++i;
        ++i;
        const QString table = name(i);
        if (table.isEmpty() || !is(i, Token::Open))
            return {};
        ++i;
        QStringList columns;
        for (const QList<qsizetype> &item :
             items(i, 1, [](const Token &t) { return t.kind == Token::Close && t.depth == 0; })) {
            if (item.size() != 1 || m_tokens[item[0]].kind != Token::Word)
                return {};
            columns << m_tokens[item[0]].word;
        }
        ++i;
        if (isWord(i, "values")) {
            ++i;
            while (is(i, Token::Open) && m_tokens[i].depth == 0) {
                ++i;
                pair(columns,
                     items(i, 1,
                           [](const Token &t) { return t.kind == Token::Close && t.depth == 0; }),
                     out);
                ++i;
                if (!is(i, Token::Comma))
                    break;
                ++i;
            }
        } else if (isWord(i, "select")) {
            ++i;
            pair(columns, items(i, 0, [](const Token &t) { return t.depth == 0 && isClause(t); }),
                 out);
        }
        return table;
    }

    QString readUpdate(QList<Assignment> &out) const
    {
        qsizetype i = 1;
        if (isWord(i, "only"))
            ++i;
        const QString table = name(i);
        while (i < m_tokens.size() && !isWord(i, "set"))
            ++i;
        ++i;
        for (const QList<qsizetype> &item :
             items(i, 0, [](const Token &t) { return t.depth == 0 && isClause(t); })) {
            // column = value, the column perhaps named with its table
            if (item.size() < 3 || m_tokens[item[item.size() - 2]].kind != Token::Equals ||
                m_tokens[item[item.size() - 3]].kind != Token::Word)
                continue;
            if (const int p = placeholderOf({item.last()}); p >= 0)
                out.append({m_tokens[item[item.size() - 3]].word, p});
        }
        return table;
    }

    static bool isClause(const Token &t)
    {
        static const QStringList words{QStringLiteral("from"),     QStringLiteral("where"),
                                       QStringLiteral("union"),    QStringLiteral("order"),
                                       QStringLiteral("group"),    QStringLiteral("limit"),
                                       QStringLiteral("returning")};
        return t.kind == Token::Word && words.contains(t.word);
    }

    const QList<Token> &m_tokens;
};

QString shown(const QVariant &value)
{
    const QString text = value.metaType() == QMetaType::fromType<Decimal>()
                             ? value.value<Decimal>().toString()
                             : value.toString();
    return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
}

// A date, or a date and time, as ISO text writes it, that is a real day and time.
bool isDateText(const QString &text, bool withTime)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[ T](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,6})?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch() || (!withTime && m.capturedLength(4) > 0))
        return false;
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()).isValid() &&
           QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt()).isValid();
}

// The value as its column keeps it: a date column holds a day, as PostgreSQL stores a
// date-time given for one (SQLite would keep the time, and a period that ends on the day
// would then leave the row out).
QVariant fitDate(const ColumnDef &column, const QVariant &value)
{
    const bool day = column.kind == ColumnKind::Date;
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return value;
    case QMetaType::QDateTime:
        return day ? QVariant(value.toDateTime().date()) : value;
    case QMetaType::QString: // a text given for a day names the day alone
        if (isDateText(value.toString(), !day))
            return value;
        break;
    default:
        break;
    }
    throw RemoteError(
        QStringLiteral("“%1”日期无效（%2），没有保存").arg(column.name, shown(value)));
}

// The moment a date value stands for; invalid for any other value.
QDateTime momentOf(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::QDate:
        return QDateTime(value.toDate(), QTime(0, 0));
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QString: {
        const QString text = value.toString();
        if (!isDateText(text, true))
            return {};
        return text.size() == 10
                   ? QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0))
                   : QDateTime::fromString(QString(text).replace(u' ', u'T'), Qt::ISODateWithMs);
    }
    default:
        return {};
    }
}

// The exact number a value stands for, or none when it is no number: a double stands for
// the shortest text that reads back as it, the text PostgreSQL is given for it. A text of
// more places than `scale` keeps is read as exact as rounding it once onto them needs.
std::optional<Decimal> numberOf(const QVariant &value, int scale = Decimal::MaxScale)
{
    static const int decimalType = QMetaType::fromType<Decimal>().id();
    const int type = value.metaType().id();
    if (type == decimalType)
        return value.value<Decimal>();
    switch (type) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Decimal(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return Decimal::parse(value.toString());
    case QMetaType::Double: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return std::nullopt;
        return Decimal::parse(QString::number(d, 'g', QLocale::FloatingPointShortest), scale);
    }
    case QMetaType::QString:
        return Decimal::parse(value.toString(), scale);
    default:
        return std::nullopt;
    }
}

[[noreturn]] void refuseBeyondRange(const ColumnDef &column, const QVariant &value)
{
    throw RemoteError(
        QStringLiteral("“%1”数值超出了允许的范围（%2），没有保存").arg(column.name, shown(value)));
}

// A whole number, bound as one: PostgreSQL reads neither "7.0" nor "true" into an integer
// column, and SQLite would keep 2.5 in one.
QVariant fitInteger(const ColumnDef &column, const QVariant &value)
{
    const std::optional<Decimal> number = numberOf(value, 0);
    if (!number || number->normalized().scale() > 0)
        throw RemoteError(
            QStringLiteral("“%1”不是有效的整数（%2），没有保存").arg(column.name, shown(value)));
    const bool small = column.kind == ColumnKind::Integer;
    const Decimal lowest(small ? qint64(std::numeric_limits<qint32>::min())
                               : std::numeric_limits<qint64>::min());
    const Decimal highest(small ? qint64(std::numeric_limits<qint32>::max())
                                : std::numeric_limits<qint64>::max());
    if (*number < lowest || *number > highest)
        refuseBeyondRange(column, value);
    return QVariant(number->normalized().units64());
}

// SQLite keeps a decimal column's values as doubles, exact to 15 significant digits: a value
// with more is refused on both backends rather than stored otherwise on one.
constexpr int ExactDigits = 15;

int significantDigits(const Decimal &value)
{
    Decimal::Units units = value.normalized().units();
    int digits = 0;
    for (; units != 0; units /= 10)
        ++digits;
    return digits;
}

// The value as the column keeps it: rounded half away from zero onto the column's places,
// as PostgreSQL rounds a numeric, within the column's precision and exact on both backends.
QVariant fitDecimal(const ColumnDef &column, const QVariant &value)
{
    const std::optional<Decimal> number = numberOf(value, column.scale);
    if (!number)
        throw RemoteError(
            QStringLiteral("“%1”不是有效的数值（%2），没有保存").arg(column.name, shown(value)));
    const Decimal kept =
        number->scale() > column.scale ? number->roundedHalfUp(column.scale) : *number;
    Decimal::Units wholeLimit = 1;
    for (int i = column.scale; i < column.precision; ++i)
        wholeLimit *= 10;
    const Decimal limit = Decimal::fromUnits(wholeLimit, 0);
    if (kept <= -limit || kept >= limit)
        refuseBeyondRange(column, value);
    if (significantDigits(kept) > ExactDigits)
        throw RemoteError(QStringLiteral("“%1”的有效数字超过 %2 位，不能准确保存（%3），没有保存")
                              .arg(column.name)
                              .arg(ExactDigits)
                              .arg(shown(value)));
    return QVariant::fromValue(kept);
}

void checkText(const ColumnDef &column, const QVariant &value)
{
    if (column.length <= 0 || value.metaType().id() != QMetaType::QString)
        return;
    // Trailing blanks are not stored.
    QStringView text = value.toString();
    while (!text.isEmpty() && text.back() == u' ')
        text.chop(1);
    if (gbk::byteLength(text) > column.length)
        throw RemoteError(gbk::tooLongMessage(column.name, column.length));
}

// A truth value is kept in a text column as "1" or "0" on both backends (PostgreSQL would
// write "true", SQLite 1).
QVariant fitText(const ColumnDef &column, const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return QString(value.toBool() ? u'1' : u'0');
    checkText(column, value);
    return value;
}

// The value to bind in the column's place, as the column keeps it: the number it stands
// for, the day of a date, the text of a truth value.
QVariant fit(const ColumnDef &column, const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return value;
    try {
        switch (column.kind) {
        case ColumnKind::Text:
            return fitText(column, value);
        case ColumnKind::Date:
        case ColumnKind::DateTime:
            return fitDate(column, value);
        case ColumnKind::Integer:
        case ColumnKind::BigInt:
            return fitInteger(column, value);
        case ColumnKind::Decimal:
            return fitDecimal(column, value);
        }
    } catch (const DecimalOverflow &) {
        refuseBeyondRange(column, value);
    }
    return value;
}

// Two columns' values of one parameter stand for the same: the same number, the same
// moment, or the same text.
bool keptAlike(const QVariant &a, const QVariant &b)
{
    if (const auto x = numberOf(a), y = numberOf(b); x && y)
        return *x == *y;
    if (const QDateTime x = momentOf(a), y = momentOf(b); x.isValid() && y.isValid())
        return x == y;
    return a.toString() == b.toString();
}

} // namespace

SqlParams fittedValues(const QString &sql, const SqlParams &params)
{
    const QString keyword = leadingKeyword(sql);
    if (keyword != QLatin1String("insert") && keyword != QLatin1String("update"))
        return params;
    const PositionalSql positional = toPositional(sql);
    const QList<Token> all = tokens(positional.sql);
    const auto placeholders = std::count_if(
        all.cbegin(), all.cend(), [](const Token &t) { return t.kind == Token::Placeholder; });
    // A "?" of the statement's own would move the names: nothing is told apart then.
    if (placeholders != positional.names.size())
        return params;
    QList<Assignment> assignments;
    const QString table = StatementReader(all).read(assignments);
    if (table.isEmpty() || assignments.isEmpty())
        return params;
    const QVariantList values = bindOrder(positional, params);
    struct Fitted {
        QVariant value;
        QString column;
    };
    QHash<QString, Fitted> fitted; // numbers, by the parameter's name
    for (const Assignment &a : std::as_const(assignments)) {
        const ColumnDef *column = schema::findColumn(table, a.column);
        if (!column)
            continue;
        const QVariant value = fit(*column, values.value(a.placeholder));
        const QString &name = positional.names[a.placeholder];
        const auto earlier = fitted.constFind(name);
        if (earlier == fitted.cend()) {
            fitted.insert(name, {value, column->name});
            continue;
        }
        // One value is bound once: two columns that keep it as different values would each
        // need their own.
        if (!value.isNull() && !keptAlike(value, earlier->value))
            throw RemoteError(
                QStringLiteral("参数 :%1 同时写入“%2”和“%3”，两列保存的数值不同，没有保存")
                    .arg(name, earlier->column, column->name));
        if (value.metaType().id() == QMetaType::LongLong) // a whole number suits both
            fitted.insert(name, {value, column->name});
    }
    SqlParams out = params;
    for (auto it = out.begin(); it != out.end(); ++it)
        if (const auto f = fitted.constFind(parameterName(it.key())); f != fitted.cend())
            it.value() = f->value;
    return out;
}

} // namespace columnchecks
