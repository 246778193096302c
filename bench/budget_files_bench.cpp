// The commitment, liquidation and payment files of a large month beside the bare fetch of the
// same three queries.
//
// The month is the demo municipality at size 400 (100,000 commitments, 150,000 liquidations,
// 200,000 payment shares), made once by lumadex_demo and kept in the build folder. The files
// are written for the consolidated group (every entity) through the PAD file frame, as a run
// writes them; the bare fetch executes each writer's own query and only steps its cursor.
// Every benchmark reports the process's peak resident memory so far (getrusage maxrss); the
// database engine is embedded, so its page and sort buffers are counted too.

#include "pad/padrunview.h"
#include "pad/udmpad.h"
#include "pad/writers/budgetwriters.h"
#include "platform/fb/database.h"
#include "platform/fb/statement.h"
#include "platform/fb/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kSize = 400;

std::unique_ptr<fb::Database> gDb;
std::unique_ptr<QTemporaryDir> gOut;

double maxRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

QString buildDir()
{
    // The template is <build>/template/VURM_TEMPLATE.FDB.
    return QFileInfo(QStringLiteral(LUMADEX_TEMPLATE_DB)).dir().absolutePath() + QStringLiteral("/..");
}

// The demo month at size 400; made again when missing or older than the template (about half
// a minute).
QString monthDatabase()
{
    const QString dir = buildDir() + QStringLiteral("/bench_data");
    const QString path = dir + QStringLiteral("/BUDGET_%1.FDB").arg(kSize);
    if (QFileInfo(path).exists()
        && QFileInfo(path).lastModified() >= QFileInfo(QStringLiteral(LUMADEX_TEMPLATE_DB)).lastModified())
        return path;
    QFile::remove(path);
    QDir().mkpath(dir);
    const QString part = path + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(QStringLiteral(LUMADEX_TEMPLATE_DB), part)) throw std::runtime_error("template not copied");
    QFile::setPermissions(part, QFile::ReadOwner | QFile::WriteOwner);
    std::fprintf(stderr, "generating the demo month (size %d)...\n", kSize);
    QProcess demo;
    demo.setProcessChannelMode(QProcess::ForwardedChannels);
    demo.start(buildDir() + QStringLiteral("/db/lumadex_demo"),
               {part, QStringLiteral("--size"), QString::number(kSize), QStringLiteral("--year"), QStringLiteral("2024")});
    if (!demo.waitForFinished(-1) || demo.exitCode() != 0) throw std::runtime_error("lumadex_demo failed");
    QFile::rename(part, path);
    return path;
}

class QuietView : public IPadRunView {
public:
    QString pasta;
    int geraPadPor() const override { return 1; }
    QString empresa() const override { return {}; }
    QString grupo() const override { return QStringLiteral("1"); }
    int mes() const override { return 0; }
    QDate dataInicial() const override { return QDate(2024, 1, 1); }
    QDate dataFinal() const override { return QDate(2024, 1, 31); }
    QString caminho() const override { return pasta; }
    void setCaminho(const QString &c) override { pasta = c; }
    QString caminhoAnt() const override { return pasta; }
    void setCaminhoAnt(const QString &) override {}
    void focaCaminhoAnt() override {}
    bool itemMarcado(int i) const override { return i <= 2; }
    void limpaErros() override {}
    void adicionaLinhaErro(const QString &) override {}
    void mostraGerador() override {}
    void mostraErros() override {}
    void limpaStatus() override {}
    int adicionaStatus(const QString &, int) override { return 0; }
    void focaStatus() override {}
    void defineStatusImagem(int, int) override {}
    void defineStatusDetalhes(int, const QString &, const QString &, const QString &, const QString &) override {}
    void defineRotulo(const QString &) override {}
    void defineParteMaximo(int) override {}
    void definePartePosicao(int) override {}
    void avancaParte() override {}
    void defineTodosMaximo(int) override {}
    void defineTodosPosicao(int) override {}
    void avancaTodos() override {}
    void repinta() override {}
    void setVisualizarVisivel(bool) override {}
    void setVisualizarHabilitado(bool) override {}
    void setGeraArqHabilitado(bool) override {}
    void setPararHabilitado(bool) override {}
};

// The run state of a January 2024 run for the consolidated group.
void prepare(TdmPAD &pad, QuietView &view)
{
    view.pasta = gOut->path() + QStringLiteral("/");
    pad.setConexao(gDb.get());
    pad.setView(&view);
    pad.zeros = QStringLiteral("000000");
    pad.sDtIni = QStringLiteral("01.01.2024");
    pad.sDtFim = QStringLiteral("31.01.2024");
    pad.DtIni = QDate(2024, 1, 1);
    pad.DtFim = QDate(2024, 1, 31);
    pad.ANO = QStringLiteral("2024");
    pad.FILTRO_EMPRESA = QStringLiteral(" AND (TABEMPRESA.EMPRESA=1 OR TABEMPRESA.EMPRESA=2 OR TABEMPRESA.EMPRESA=3)");
    pad.CNPJ = QStringLiteral("12345678000195");
    pad.NOMEENTIDADE = QStringLiteral("PREFEITURA MUNICIPAL DE ARROIO DOS IPÊS");
    pad.TipoEntidade = QStringLiteral("G");
    pad.CodGrpEnt = 1;
    pad.LeParametros();
}

pad::budget::Scope scope()
{
    TdmPAD pad;
    QuietView view;
    prepare(pad, view);
    return pad::budget::scopeOf(pad);
}

const char *const kNames[] = {"EMPENHO", "LIQUIDAC", "PAGAMENT"};

QString queryOf(int file)
{
    const pad::budget::Scope s = scope();
    if (file == 0) return pad::budget::empenhoSql(s);
    if (file == 1) return pad::budget::liquidacSql(s);
    return pad::budget::pagamentSql(s);
}

void BM_BareFetch(benchmark::State &state)
{
    const int file = int(state.range(0));
    const QString sql = queryOf(file);
    qint64 rows = 0;
    for (auto _ : state) {
        fb::TransactionOptions o;
        o.isolation = fb::Isolation::Snapshot;
        o.readOnly = true;
        fb::Transaction tx(*gDb, o);
        fb::Statement st(tx);
        st.prepare(sql);
        st.setDate(0, QDate(2024, 1, 31));
        st.execute();
        rows = 0;
        while (st.fetch()) ++rows;
        tx.commit();
    }
    state.SetLabel(kNames[file]);
    state.counters["rows"] = double(rows);
    state.counters["maxrss_MB"] = maxRssMb();
}

void BM_File(benchmark::State &state)
{
    const int file = int(state.range(0));
    TdmPAD pad;
    QuietView view;
    prepare(pad, view);
    void (*const writers[])(TdmPAD &) = {pad::EMPENHO, pad::LIQUIDAC, pad::PAGAMENT};
    for (auto _ : state) writers[file](pad);
    state.SetLabel(kNames[file]);
    state.counters["rows"] = double(pad.vCount);
    state.counters["bytes"] = double(QFileInfo(view.pasta + QString::fromLatin1(kNames[file]) + QStringLiteral(".txt")).size());
    state.counters["maxrss_MB"] = maxRssMb();
}

// Bare fetches first, so that their peak memory is not the writers'.
BENCHMARK(BM_BareFetch)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);
BENCHMARK(BM_File)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir lock;
    qputenv("FIREBIRD_LOCK", lock.path().toLocal8Bit());
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const QString path = monthDatabase();
    gDb = std::make_unique<fb::Database>();
    fb::ConnectParams p;
    p.user = QStringLiteral("SYSDBA");
    gDb->attach(path, p);
    gOut = std::make_unique<QTemporaryDir>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    gDb.reset();
    std::fprintf(stderr, "peak resident memory: %.1f MB\n", maxRssMb());
    return 0;
}
