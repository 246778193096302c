#pragma once
// A PAD run without a window: a recording implementation of the engine's window interface,
// a fixture that puts a PAD data module on a fresh embedded database with an output folder of
// its own, and small writers that tests plug into the run's item table.

#include "pad/paditems.h"
#include "pad/padrunview.h"
#include "pad/udmpad.h"

#include "support/message_recorder.h"
#include "support/test_database.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <array>
#include <functional>
#include <vector>

class RecordingRunView : public IPadRunView {
public:
    struct StatusRow {
        QString arquivo;
        int imagem = -1;
        QString linhas, data, tamanho, caminho;
    };

    // Choices.
    int geraPor = 0;
    QString codigoEmpresa, codigoGrupo;
    int mesIndice = -1;
    QDate ini, fim;
    QString pasta, pastaAnt;
    std::array<bool, pad::kItemCount> itens{};

    // Feedback as it was given.
    QStringList memo;
    std::vector<StatusRow> status;
    QStringList eventos; // what the user saw, in order (pages, rows, outcome buttons)
    QString rotulo;
    int parteMax = 0, partePos = 0, todosMax = 0, todosPos = 0;
    bool visualizarVisivel = false, visualizarHabilitado = true, geraArqHabilitado = true, pararHabilitado = true;
    std::function<void(const QString &arquivo)> aoAdicionarStatus;

    // Month m (1 to 12) of the year: the list index and the period as the window sets them.
    void escolheMes(int m, int ano);
    void marcaTodos(bool marcado) { itens.fill(marcado); }
    const StatusRow *linhaStatus(const QString &arquivo) const;
    QStringList arquivosStatus() const;

    int geraPadPor() const override { return geraPor; }
    QString empresa() const override { return codigoEmpresa; }
    QString grupo() const override { return codigoGrupo; }
    int mes() const override { return mesIndice; }
    QDate dataInicial() const override { return ini; }
    QDate dataFinal() const override { return fim; }
    QString caminho() const override { return pasta; }
    void setCaminho(const QString &c) override { pasta = c; }
    QString caminhoAnt() const override { return pastaAnt; }
    void setCaminhoAnt(const QString &c) override { pastaAnt = c; }
    void focaCaminhoAnt() override { eventos << QStringLiteral("foco edCaminhoAnt"); }
    bool itemMarcado(int i) const override { return itens.at(std::size_t(i)); }

    void limpaErros() override { memo.clear(); }
    void adicionaLinhaErro(const QString &linha) override { memo << linha; }
    void mostraGerador() override { eventos << QStringLiteral("tsGerador"); }
    void mostraErros() override { eventos << QStringLiteral("tsErro"); }

    void limpaStatus() override { status.clear(); }
    int adicionaStatus(const QString &arquivo, int imagem) override;
    void focaStatus() override {}
    void defineStatusImagem(int linha, int imagem) override { status.at(std::size_t(linha)).imagem = imagem; }
    void defineStatusDetalhes(int linha, const QString &linhas, const QString &data, const QString &tamanho,
                              const QString &caminho) override;

    void defineRotulo(const QString &texto) override { rotulo = texto; }
    void defineParteMaximo(int m) override { parteMax = m; }
    void definePartePosicao(int p) override { partePos = p; }
    void avancaParte() override { ++partePos; }
    void defineTodosMaximo(int m) override { todosMax = m; }
    void defineTodosPosicao(int p) override { todosPos = p; }
    void avancaTodos() override { ++todosPos; }
    void repinta() override {}

    void setVisualizarVisivel(bool v) override { visualizarVisivel = v; }
    void setVisualizarHabilitado(bool v) override { visualizarHabilitado = v; }
    void setGeraArqHabilitado(bool v) override { geraArqHabilitado = v; }
    void setPararHabilitado(bool v) override { pararHabilitado = v; }
};

// A fresh database (client year 2023 unless told otherwise), a PAD data module bound to it and
// to a recording view whose output folder is a temporary folder. Messages are recorded.
class PadRun {
public:
    explicit PadRun(const QString &exercicio = QStringLiteral("2023"));
    ~PadRun();

    TestDatabase db;
    QTemporaryDir saida;
    QTemporaryDir programa; // stands for the executable's folder
    MessageRecorder mensagens;
    RecordingRunView tela;
    TdmPAD pad;

    void sql(const QString &script) { db.exec(script); }
    // Entity mode with the code as typed, or group mode.
    void porEntidade(const QString &codigo);
    void porGrupo(const QString &codigo);
    // ValidaGerarPADPor and, when it passes, TEM_ERRO: true when the run may start.
    bool checa();
    // checa() and GERA_PAD(); false when the checks refused the run.
    bool gera();

    // The run's output folder (as the engine computed it, native separators) and a file in it.
    QString pastaRun() const;
    QByteArray arquivo(const QString &nome) const;
    bool existe(const QString &nome) const;
};

// Plugs a writer into the item table for the lifetime of the object.
class ScopedItemWriter {
public:
    ScopedItemWriter(int index, pad::ItemWriter writer);
    ~ScopedItemWriter();
    ScopedItemWriter(const ScopedItemWriter &) = delete;
    ScopedItemWriter &operator=(const ScopedItemWriter &) = delete;

private:
    int index_;
    pad::ItemWriter previous_;
};

// A writer of the item's file(s) through the frame: one record per commitment of the run's
// entities up to the period end (DESPES joined to DESDIS, filtered by the entity filter), each
// holding the commitment number as a 6-wide code and the amount with its sign column.
pad::ItemWriter commitmentWriter(const QString &file, const QString &title = QStringLiteral("1.1. EMPENHO "));
// A writer of every file of the item with no records (with the long header when asked, as the
// supplementary files have it).
pad::ItemWriter emptyWriter(int index, bool longHeader = false);
