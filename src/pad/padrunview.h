#pragma once
// What the PAD run engine needs of its window: the user's choices, and the feedback it gives
// while checking and running (error memo, pages, status list, label, progress bars, buttons).
// The export window implements it over its controls; tests implement it without a window.
// The engine calls these in the order the user is meant to see them, and processes queued
// messages itself where the run lets the window respond (a click on "Cancelar" among them).

#include <QDate>
#include <QString>

class IPadRunView {
public:
    virtual ~IPadRunView() = default;

    // ---- choices --------------------------------------------------------------------------
    // "Gerar PAD por:": 0 "ENTIDADE", 1 "GRUPO DE ENTIDADE".
    virtual int geraPadPor() const = 0;
    virtual QString empresa() const = 0; // the entity code as typed
    virtual QString grupo() const = 0;   // the group code as typed
    // The month list's item index, 0 (January) to 11; -1 when no month is chosen.
    virtual int mes() const = 0;
    // The period's date edits; an invalid date when empty.
    virtual QDate dataInicial() const = 0;
    virtual QDate dataFinal() const = 0;
    // Output folder; the run writes its own folder into it.
    virtual QString caminho() const = 0;
    virtual void setCaminho(const QString &caminho) = 0;
    // Folder of last year's and auxiliary files.
    virtual QString caminhoAnt() const = 0;
    virtual void setCaminhoAnt(const QString &caminho) = 0;
    virtual void focaCaminhoAnt() = 0;
    // Whether item `indice` (0 to 26) of the file checklist is ticked.
    virtual bool itemMarcado(int indice) const = 0;

    // ---- error memo and pages -------------------------------------------------------------
    virtual void limpaErros() = 0;
    virtual void adicionaLinhaErro(const QString &linha) = 0;
    // The generation page becomes the active page.
    virtual void mostraGerador() = 0;
    // The "Erros" tab is made visible and becomes the active page.
    virtual void mostraErros() = 0;

    // ---- status list ----------------------------------------------------------------------
    virtual void limpaStatus() = 0;
    // A new row captioned with the file name and the state image; the list scrolls to it.
    // Returns the row's index.
    virtual int adicionaStatus(const QString &arquivo, int imagem) = 0;
    virtual void focaStatus() = 0; // the status list takes the focus
    virtual void defineStatusImagem(int linha, int imagem) = 0;
    // The columns "Linhas", "Data", "Tamanho" and "Arquivo Gerado em...".
    virtual void defineStatusDetalhes(int linha, const QString &linhas, const QString &data,
                                      const QString &tamanho, const QString &caminho) = 0;

    // ---- label and progress ---------------------------------------------------------------
    virtual void defineRotulo(const QString &texto) = 0;
    // Records of the current file.
    virtual void defineParteMaximo(int maximo) = 0;
    virtual void definePartePosicao(int posicao) = 0;
    virtual void avancaParte() = 0; // one record more, the bar repainted
    // Files of the run.
    virtual void defineTodosMaximo(int maximo) = 0;
    virtual void defineTodosPosicao(int posicao) = 0;
    virtual void avancaTodos() = 0;
    // The window repaints now (without processing other queued messages).
    virtual void repinta() = 0;

    // ---- buttons --------------------------------------------------------------------------
    virtual void setVisualizarVisivel(bool visivel) = 0;   // "Imprimir Erros"
    virtual void setVisualizarHabilitado(bool habilitado) = 0;
    virtual void setGeraArqHabilitado(bool habilitado) = 0; // "Gerar Arquivos"
    virtual void setPararHabilitado(bool habilitado) = 0;   // "Cancelar"
};
