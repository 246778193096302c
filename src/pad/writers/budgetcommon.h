#pragma once
// What the three budget-execution writers share: column lookup by name, the entity filter under
// a writer's own alias, the count that sizes the progress bar, rows repeated in every column,
// and the error row of an entity code that does not fit the commitment number.

#include "pad/writers/budgetwriters.h"

#include "platform/fb/statement.h"

#include <QSet>
#include <QString>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

// Hands the records to the output and announces the file's size before the first one. The
// size comes from a cheaper count than the file's own query (it may be larger); that the file
// holds nothing is told only once the query has shown it.
class Records {
public:
    Records(Output &out, qint64 expected) : out_(out), expected_(expected) {}

    void add(const Record &record)
    {
        if (written_ == 0) out_.start(std::max<qint64>(expected_, 1));
        out_.record(record);
        ++written_;
    }
    // After the last record; returns the number written.
    qint64 finish()
    {
        if (written_ == 0) out_.start(0);
        return written_;
    }

private:
    Output &out_;
    qint64 expected_;
    qint64 written_ = 0;
};

// Whether the fetched row equals the row before it in every column, as SELECT DISTINCT compares
// them: NULL equals NULL only, and text is compared without its trailing blanks.
class RepeatedRows {
public:
    explicit RepeatedRows(const fb::Statement &st) : previous_(std::size_t(st.columnCount()))
    {
        for (int i = 0; i < st.columnCount(); ++i) {
            const fb::FieldKind k = st.column(i).kind;
            previous_[std::size_t(i)].text = k == fb::FieldKind::Char || k == fb::FieldKind::VarChar;
        }
    }

    bool operator()(const fb::Statement &st)
    {
        bool same = started_;
        for (int i = 0; i < int(previous_.size()); ++i) {
            Cell &p = previous_[std::size_t(i)];
            const bool null = st.isNull(i);
            std::string value;
            if (!null) {
                if (p.text) {
                    // The stored bytes, without the blanks that end them.
                    std::string_view v = st.textView(i);
                    while (!v.empty() && v.back() == ' ') v.remove_suffix(1);
                    value.assign(v);
                } else {
                    value = st.asString(i).toStdString();
                }
            }
            if (same && (p.null != null || p.value != value)) same = false;
            p.null = null;
            p.value = std::move(value);
        }
        started_ = true;
        return same;
    }

private:
    struct Cell {
        bool text = false;
        bool null = true;
        std::string value;
    };
    std::vector<Cell> previous_;
    bool started_ = false;
};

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
