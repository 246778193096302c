#pragma once
// What the three budget-execution writers share: column lookup by name, the entity filter under
// a writer's own alias, and the error row of an entity code that does not fit the commitment
// number.

#include "pad/writers/budgetwriters.h"

#include "platform/fb/statement.h"

#include <QSet>
#include <QString>

#include <stdexcept>

namespace pad::budget::detail {

// Index of a column of the executed statement; a missing alias is a programming error.
inline int column(const fb::Statement &st, const char *alias)
{
    const int i = st.columnIndex(QString::fromLatin1(alias));
    if (i < 0) throw std::logic_error(std::string("coluna ausente na consulta: ") + alias);
    return i;
}

// The run's entity filter with "TABEMPRESA" replaced by the writer's alias of DESDIS.
inline QString entityFilter(const Scope &scope, const QString &alias)
{
    QString f = scope.entityFilter;
    f.replace(QStringLiteral("TABEMPRESA"), alias);
    return f;
}

// The one value of a COUNT(*) query with the period's end as its parameter.
inline qint64 countOf(fb::Transaction &tx, const QString &sql, const QDate &periodEnd)
{
    fb::Statement st(tx);
    st.prepare(sql);
    st.setDate(0, periodEnd);
    st.execute();
    return st.fetch() ? st.asInt64(0) : 0;
}

// Trimmed text of a column (CHAR columns come blank-padded).
inline QString text(const fb::Statement &st, int i)
{
    return st.asString(i).trimmed();
}

// Appends the commitment number and, the first time an entity's code does not fit it in this
// file, the error row that names the entity.
class CommitmentNumbers {
public:
    CommitmentNumbers(const Scope &scope, const QString &fileName, Output &out)
        : scope_(scope), fileName_(fileName), out_(out)
    {
    }

    void append(Record &record, const QString &ano, const QString &empresa, const QString &nempg)
    {
        if (appendCommitmentNumber(record, scope_.municipio, ano, empresa, nempg)) return;
        if (reported_.contains(empresa)) return;
        reported_.insert(empresa);
        out_.error(QStringLiteral("NUM_EMP"), QStringLiteral("NÚMERO DO EMPENHO"),
                   fileName_ + QStringLiteral(" - ENTIDADE ") + empresa,
                   QStringLiteral("O código da entidade %1 tem mais de um dígito e não cabe no número do empenho do "
                                  "leiaute de %2; nos empenhos desta entidade em %3 a posição da entidade leva só o "
                                  "último dígito do código.")
                       .arg(empresa, scope_.municipio, fileName_),
                   QStringLiteral("O número do empenho deste município reserva uma só posição para o código da "
                                  "entidade. Confira os números dos empenhos da entidade %1 antes de enviar o "
                                  "arquivo ao TCE.")
                       .arg(empresa),
                   true);
    }

private:
    const Scope &scope_;
    QString fileName_;
    Output &out_;
    QSet<QString> reported_;
};

} // namespace pad::budget::detail
