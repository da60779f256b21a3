/*
 * Implements the fee-bearing bill by overriding the frame's hooks and handing the fee columns to
 * its FeeLines. The constructor lets FeeLines add one column per charge type to the line query.
 * openLines reads the saved fee lines into those columns. On save, writeLines inserts each line
 * numbered by its grid row, followed by its fees; deleteFeeLines clears a bill's fee lines by its
 * number. figuresReplaced and addNamedRows let the frame test unread fees and record the charge
 * types a bill names.
 */
#include "feebill.h"

#include "datamodule.h"

#include "report.h"

FeeBill::FeeBill(DataModule &data, BillKind::Id kind) : BillFrame(data, kind), m_fees(data, m_kind)
{
    // Old bills name deleted specifications too, and they may still come back.
    m_materials.setSql(materialListSql(true));
    // setUp must run before the lines open, because it adds the fee fields and sets the line SQL
    // that openLines relies on.
    m_fees.setUp(m_lines);
}

void FeeBill::openLines(int djBh)
{
    m_fees.open(m_lines, djBh);
}

bool FeeBill::lineIsEmpty(const DataSet &lines) const
{
    // A line with a team (xld) set counts as filled even when the frame finds it empty.
    return BillFrame::lineIsEmpty(lines) && lines.fieldByName(QStringLiteral("xld"))->isNull();
}

void FeeBill::deleteFeeLines(int djBh)
{
    // Removes every fee line of the bill, so the inserts that follow leave no stale fees behind.
    run(QStringLiteral("delete from %1 where dj_bh=:djbh ").arg(table(m_kind.feeLines)),
        {{QStringLiteral("djbh"), djBh}}, Log::Text);
}

bool FeeBill::figuresReplaced(const QString &table)
{
    // Only the fee line table is checked by FeeLines; any other table is left to the frame's own
    // test.
    return table == QLatin1String(m_kind.feeLines) ? m_fees.unreadableReplaced(m_lines)
                                                   : BillFrame::figuresReplaced(table);
}

void FeeBill::addNamedRows(namedcatalogues::Takes &takes)
{
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        DataSet::RecordScope scope(m_lines, row);
        for (const Fee &fee : m_fees.feesOfRow(m_lines)) {
            // Named as its column is headed.
            QString shown;
            // The last matching type gives the name; if none matches, the take gets an empty name.
            for (const ChargeType &type : m_fees.types())
                if (type.id == fee.typeId)
                    shown = type.name;
            takes.add(namedcatalogues::Catalogue::ChargeType, fee.typeId, shown);
        }
    }
}

void FeeBill::writeLines(int djBh)
{
    const QString lineSql = QStringLiteral("insert into %1(bh,sl,clgg_bh,xld,dj_bh) "
                                           "values(:_bh,:_sl,:_clgg_bh,:_xld,:_dj_bh)")
                                .arg(table(m_kind.lines));
    const QString feeSql = QStringLiteral("insert into %1(clgg_bh,xlbz_bh,mx_bh,sl,dj_bh,xld) "
                                          "values(:_clgg_bh,:_xlbz_bh,:_mx_bh,:_sl,:_dj_bh,:_xld)")
                               .arg(table(m_kind.feeLines));
    // Only the first insert of each statement logs its full text; later ones log their parameters.
    bool firstLine = true;
    // The row index counts every row, so a line's fees keep following its place in the grid.
    for (int row = 0; row < m_lines.recordCount(); ++row) {
        DataSet::RecordScope scope(m_lines, row);
        const qint64 specification = m_lines.fieldByName(QStringLiteral("clgg_bh"))->asInteger();
        // A row without a specification is skipped but still uses up its row number, so saved bh
        // values may have gaps.
        if (specification <= 0)
            continue;
        const Decimal pieces = decimalOf(m_lines.fieldByName(QStringLiteral("sl")));
        // The pieces are checked before this row's line and fees are inserted.
        requirePieces(pieces);
        const qint64 team = m_lines.fieldByName(QStringLiteral("xld"))->asInteger();
        run(lineSql,
            {{QStringLiteral("_bh"), row},
             {QStringLiteral("_sl"), QVariant::fromValue(pieces)},
             {QStringLiteral("_clgg_bh"), specification},
             {QStringLiteral("_xld"), team},
             {QStringLiteral("_dj_bh"), djBh}},
            firstLine ? Log::Text : Log::ParamsOnly);
        firstLine = false;
        bool firstFee = true;
        // feesOfRow returns only fees above zero, so a row with none writes only its line. mx_bh
        // repeats the line's bh to tie each fee to it.
        for (const Fee &fee : m_fees.feesOfRow(m_lines)) {
            run(feeSql,
                {{QStringLiteral("_clgg_bh"), specification},
                 {QStringLiteral("_xlbz_bh"), fee.typeId},
                 {QStringLiteral("_mx_bh"), row},
                 {QStringLiteral("_sl"), QVariant::fromValue(fee.quantity)},
                 {QStringLiteral("_dj_bh"), djBh},
                 {QStringLiteral("_xld"), team}},
                firstFee ? Log::Text : Log::ParamsOnly);
            firstFee = false;
        }
    }
}

void FeeBill::addReportVariables(bool designing)
{
    // While designing, the variable is set empty, so the report knows the name without the lines
    // being read.
    m_data.ACReport().setVariable(QStringLiteral("材料丢损"), designing ? QString() : lossText());
}
