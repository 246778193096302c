/*
 * Runs the PAD generator in tests without a window. A PadRun ties the data module to its own
 * database and to a view that records what the engine reports. A test picks a period and an entity
 * or group, calls gera(), then reads the view's rows and the files in the output folder. Both file
 * lookups start from tela.pasta, which the engine can change through setCaminho. The writers at
 * the end fit the shared item table, where ScopedItemWriter swaps one in and later puts the
 * earlier one back.
 */
#include "pad_run.h"

#include "core/funcoes.h"
#include "core/trataerros.h"
#include "pad/padframe.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QDir>
#include <QFile>

// ---- RecordingRunView --------------------------------------------------------------------------

void RecordingRunView::escolheMes(int m, int ano)
{
    // The index counts from zero, m from one: month 2 of 2024 gives index 1 and the period
    // 2024-02-01 to 2024-02-29. Going a month forward and a day back covers leap years and
    // December.
    mesIndice = m - 1;
    ini = QDate(ano, m, 1);
    fim = QDate(ano, m, 1).addMonths(1).addDays(-1);
}

int RecordingRunView::adicionaStatus(const QString &arquivo, int imagem)
{
    status.push_back({arquivo, imagem, {}, {}, {}, {}});
    eventos << QStringLiteral("status ") + arquivo;
    // The hook runs after the row is stored, so a callback can already find it with linhaStatus.
    if (aoAdicionarStatus) aoAdicionarStatus(arquivo);
    return int(status.size()) - 1;
}

void RecordingRunView::defineStatusDetalhes(int linha, const QString &linhas, const QString &data,
                                            const QString &tamanho, const QString &caminho)
{
    // at() throws on a row that was never added; a negative linha turns into a huge index and
    // throws too.
    StatusRow &r = status.at(std::size_t(linha));
    r.linhas = linhas;
    r.data = data;
    r.tamanho = tamanho;
    r.caminho = caminho;
}

const RecordingRunView::StatusRow *RecordingRunView::linhaStatus(const QString &arquivo) const
{
    // The first match wins if a name was added twice. The pointer goes into the vector, so the
    // next adicionaStatus or limpaStatus can invalidate it.
    for (const StatusRow &r : status)
        if (r.arquivo == arquivo) return &r;
    return nullptr;
}

QStringList RecordingRunView::arquivosStatus() const
{
    QStringList out;
    for (const StatusRow &r : status) out << r.arquivo;
    return out;
}

// ---- PadRun ------------------------------------------------------------------------------------

PadRun::PadRun(const QString &exercicio)
{
    db.exec(QStringLiteral("INSERT INTO CADCLI (CGC, MEXER) VALUES ('00000000000000', '%1');").arg(exercicio));
    setExecutableFolder(programa.path());
    pad.setConexao(&db.db());
    pad.setView(&tela);
    tela.pasta = saida.path() + QStringLiteral("\\");
    tela.pastaAnt = saida.path();
}

PadRun::~PadRun()
{
    setExecutableFolder(QString());
}

void PadRun::porEntidade(const QString &codigo)
{
    tela.geraPor = 0;
    tela.codigoEmpresa = codigo;
}

void PadRun::porGrupo(const QString &codigo)
{
    tela.geraPor = 1;
    tela.codigoGrupo = codigo;
}

bool PadRun::checa()
{
    return pad.ValidaGerarPADPor() && !pad.TEM_ERRO();
}

bool PadRun::gera()
{
    if (!checa()) return false;
    pad.GERA_PAD();
    return true;
}

QString PadRun::pastaRun() const
{
    return nativePath(tela.pasta);
}

QByteArray PadRun::arquivo(const QString &nome) const
{
    QFile f(QDir(pastaRun()).filePath(nome));
    // A file that can't be opened and an empty file both give empty bytes; existe tells them
    // apart.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

bool PadRun::existe(const QString &nome) const
{
    return QFile::exists(QDir(pastaRun()).filePath(nome));
}

// ---- writers -------------------------------------------------------------------------------------

ScopedItemWriter::ScopedItemWriter(int index, pad::ItemWriter writer)
    : index_(index), previous_(pad::setItemWriter(index, std::move(writer)))
{
}

ScopedItemWriter::~ScopedItemWriter()
{
    // Two objects on the same index must be destroyed in reverse order, or the wrong writer stays
    // in the table.
    pad::setItemWriter(index_, std::move(previous_));
}

pad::ItemWriter commitmentWriter(const QString &file, const QString &title)
{
    return [file, title](TdmPAD &p) {
        fb::Transaction tx(p.Conexao());
        fb::Statement count(tx), rows(tx);
        // Both queries share this tail, so the count given to startRecords matches the rows
        // written. The filter is built for alias B, the DESDIS side of the join.
        const QString from = QStringLiteral(" FROM DESPES A INNER JOIN DESDIS B ON B.FICHA = A.FICHA WHERE A.DATAE <= ? ")
            + p.filtro(QStringLiteral("B"));
        count.prepare(QStringLiteral("SELECT COUNT(*)") + from);
        count.setDate(0, p.DtFim);
        count.execute();
        count.fetch();

        pad::PadFile f(p, file, title);
        f.startRecords(count.asInt64(0));
        rows.prepare(QStringLiteral("SELECT A.NEMPG, A.VADEM") + from + QStringLiteral(" ORDER BY A.NEMPG"));
        rows.setDate(0, p.DtFim);
        rows.execute();
        while (rows.fetch()) {
            const Money valor = rows.asMoney(1);
            f.write(pad::Record(rows.asString(0)).code(rows.asString(0), 6).amount(valor, 13).signColumn(valor));
        }
        f.finish();
    };
}

pad::ItemWriter emptyWriter(int index, bool longHeader)
{
    return [index, longHeader](TdmPAD &p) {
        // The item is looked up when the writer runs, not when it is made.
        for (const QString &file : pad::runItem(index).files) {
            pad::PadFile f(p, file, pad::runItem(index).name, longHeader);
            f.startRecords(0);
            f.finish();
        }
    };
}
