/*
 * Turns a template cell's text into a list of parts: runs of literal text, and bracketed fields
 * that are read as variables, data set fields, summaries or page and row items. parse() walks the
 * text, gathering literal characters until a "[" opens a field. It hands what lies before the next
 * "]" to parseField(), which splits off an optional "|format" and chooses among the system,
 * function, qualified field and plain name readers. Every error goes out through fail(), so the
 * first bad field ends the parse with nullopt.
 */
#include "celltext.h"

namespace celltext
{
namespace
{

// Pairs each summary function's lowercase spelling with its kind; parseFunction() compares names
// against it without regard to case.
struct FunctionName {
    const char16_t *name;
    TextPart::Function function;
};

const FunctionName functions[] = {
    {u"sum", TextPart::Function::Sum}, {u"count", TextPart::Function::Count},
    {u"avg", TextPart::Function::Avg}, {u"min", TextPart::Function::Min},
    {u"max", TextPart::Function::Max},
};

// Writes the message only when the caller asked for one, and always returns false, so a caller can
// end with "return fail(...)".
bool fail(QString *error, const QString &message)
{
    if (error)
        *error = message;
    return false;
}

// Splits at the first dot. Without a dot only the field is set and dataSet keeps what it held, so
// an unqualified reference stays with the band's own data set.
void splitQualified(const QString &reference, QString *dataSet, QString *field)
{
    const int dot = int(reference.indexOf(u'.'));
    if (dot < 0) {
        *field = reference;
        return;
    }
    *dataSet = reference.left(dot).trimmed();
    *field = reference.mid(dot + 1).trimmed();
}

bool parseFunction(const QString &expression, TextPart *part, QString *error)
{
    const int open = int(expression.indexOf(u'('));
    const QString name = expression.left(open).trimmed();
    // The argument lies between the first "(" and the closing ")" that the caller guarantees as
    // the last character: "sum(orders.amount)" has size 18 and open 3, so mid(4, 13) gives
    // "orders.amount".
    const QString argument = expression.mid(open + 1, expression.size() - open - 2).trimmed();
    for (const FunctionName &candidate : functions) {
        if (name.compare(QString::fromUtf16(candidate.name), Qt::CaseInsensitive) != 0)
            continue;
        part->kind = TextPart::Kind::Aggregate;
        part->function = candidate.function;
        // count takes a data set, not a field, so its whole argument is the data set name and it
        // is not split at a dot.
        if (candidate.function == TextPart::Function::Count) {
            part->dataSet = argument;
            return true;
        }
        splitQualified(argument, &part->dataSet, &part->field);
        if (part->field.isEmpty())
            return fail(error, QStringLiteral("函数“%1”缺少字段").arg(name));
        return true;
    }
    return fail(error, QStringLiteral("未知的函数“%1”").arg(name));
}

bool parseSystem(const QString &expression, TextPart *part, QString *error)
{
    // Matched without regard to case, while the error quotes the name as the user wrote it.
    const QString name = expression.toLower();
    if (name == QLatin1String("#page"))
        part->kind = TextPart::Kind::PageNumber;
    else if (name == QLatin1String("#pages"))
        part->kind = TextPart::Kind::PageCount;
    else if (name == QLatin1String("#row"))
        part->kind = TextPart::Kind::RowNumber;
    else
        return fail(error, QStringLiteral("未知的系统项“%1”").arg(expression));
    return true;
}

bool parseField(const QString &content, TextPart *part, QString *error)
{
    // The content already stops at the first "]", so an inner "[" means a nested field whose own
    // "]" closed this one too early.
    if (content.contains(u'['))
        return fail(error, QStringLiteral("“[”后缺少“]”"));
    const int bar = int(content.indexOf(u'|'));
    const QString expression = (bar < 0 ? content : content.left(bar)).trimmed();
    if (bar >= 0) {
        QString formatError;
        // The format is read before the expression is checked, so a bad format is reported even
        // when the brackets hold nothing else.
        auto format = ValueFormat::parse(content.mid(bar + 1).trimmed(), &formatError);
        if (!format)
            return fail(error, formatError);
        part->format = *format;
    }
    if (expression.isEmpty())
        return fail(error, QStringLiteral("方括号中没有字段"));
    if (expression.startsWith(u'#'))
        return parseSystem(expression, part, error);
    // Checked before the dot test, so "sum(orders.amount)" is read as a summary and not as a field
    // of a data set named "sum(orders".
    if (expression.endsWith(u')') && expression.contains(u'('))
        return parseFunction(expression, part, error);
    if (expression.contains(u'.')) {
        part->kind = TextPart::Kind::Field;
        splitQualified(expression, &part->dataSet, &part->field);
        return true;
    }
    part->kind = TextPart::Kind::Name;
    part->text = expression;
    return true;
}

} // namespace

std::optional<QList<TextPart>> parse(const QString &text, QString *error)
{
    QList<TextPart> parts;
    QString literal;
    // Adds the gathered literal as one part and empties it. It runs before each field and once at
    // the end, which keeps the parts in text order and never adds an empty literal between two
    // adjacent fields.
    auto flushLiteral = [&] {
        if (literal.isEmpty())
            return;
        TextPart part;
        part.text = literal;
        parts.append(part);
        literal.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'[') {
            literal += c;
            continue;
        }
        // "[[" yields a single literal "[". A lone "]" needs no escape and stays literal text.
        if (i + 1 < text.size() && text.at(i + 1) == u'[') {
            literal += c;
            ++i;
            continue;
        }
        const int close = int(text.indexOf(u']', i + 1));
        if (close < 0) {
            fail(error, QStringLiteral("“[”后缺少“]”"));
            return std::nullopt;
        }
        TextPart part;
        if (!parseField(text.mid(i + 1, close - i - 1), &part, error))
            return std::nullopt;
        flushLiteral();
        parts.append(part);
        // The loop's ++i then resumes after the "]": "共[#pages]页" gives a literal "共", a PageCount
        // part and a literal "页".
        i = close;
    }
    flushLiteral();
    return parts;
}

} // namespace celltext
