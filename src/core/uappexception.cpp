/*
 * Turns an exception into a Portuguese message box. DescreveExcecao reduces the exception to a
 * class and a text, TraduzExcecao matches that text against known English phrases to choose the
 * wording, and trata shows the box and reopens the database connection when the translation asks
 * for it. TrataExcecaoNaoTratada is the way in from the event loop: it uses the installed handler,
 * or shows the untranslated text when there is none. The request to end the application is
 * separate state, kept here so that it can be recorded before an event loop runs.
 */
#include "core/uappexception.h"

#include "core/basedados.h"

#include "platform/data/dataseterror.h"
#include "platform/fb/error.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {

const QString CR = QStringLiteral("\r");
const QString DQ = QStringLiteral("\"");

CaixaErro informacao(const QString &texto, const QString &titulo = QStringLiteral("Atenção"))
{
    return {texto, titulo, CaixaErro::Icone::Informacao, true};
}

CaixaErro estrutura(const QString &texto)
{
    return informacao(texto, QStringLiteral("ERRO DE ESTRUTURA"));
}

// Text of M from the 0-based index on, to the end (empty past the end).
QString desde(const QString &M, qsizetype i)
{
    // A negative index gives the whole text, so a failed search passed straight in would not cut
    // anything.
    return i < 0 ? M : (i >= M.size() ? QString() : M.mid(i));
}

// Text of M from index i up to (not including) the next line feed, or the end.
QString ateQuebra(const QString &M, qsizetype i)
{
    const QString r = desde(M, i);
    const qsizetype lf = r.indexOf(u'\n');
    return lf < 0 ? r : r.left(lf);
}

// The name between the single quotes that follow index i.
QString entreAspasSimples(const QString &M, qsizetype i)
{
    // Without an opening quote the result is empty; without a closing one it is the rest of the
    // text, so a truncated message still shows part of the name.
    const qsizetype a = M.indexOf(u'\'', i);
    if (a < 0) return {};
    const qsizetype b = M.indexOf(u'\'', a + 1);
    return b < 0 ? M.mid(a + 1) : M.mid(a + 1, b - a - 1);
}

struct CampoDataset {
    QString dataset, campo;
};

CampoDataset campoDataset(const QString &M)
{
    // For "cds: Field 'NOME' not found", "Field" is at 5 and the ": " before it at 3, so dataset
    // is "cds"; the quote search starts at 5 + 6 = 11 and campo is "NOME". A message that begins
    // with "Field" has no dataset part and leaves it empty.
    const qsizetype f = M.indexOf(QStringLiteral("Field"));
    CampoDataset r;
    if (f > 0) {
        const qsizetype s = M.lastIndexOf(QStringLiteral(": "), f - 1);
        if (s >= 0) r.dataset = M.left(s);
    }
    const qsizetype fe = M.indexOf(QStringLiteral("Field "));
    if (fe >= 0) r.campo = entreAspasSimples(M, fe + 6);
    return r;
}

QString estruturaA(const QString &M)
{
    const auto [dataset, campo] = campoDataset(M);
    return "O Campo " + DQ + campo + DQ + " não foi encontrado na tabela " + dataset + "!! " + CR
           + "Atualize a estrutura dos arquivos!!!" + CR + "Como: " + DQ + "Módulo Principal" + DQ + "- Menu "
           + DQ + "Utilitarios" + DQ + "-" + DQ + "Atualização da Base de Dados" + DQ + " !!!" + CR + CR
           + "Caso a atualização não resolver o problema, atualize a " + DQ + "Definição das tabelas" + DQ + "-"
           + DQ + "TABDEF" + DQ + " pelo " + DQ + "ATUALIZADOR AUTOMÁTICO" + DQ + " ou pela internet no site.";
}

QString estruturaB(const QString &M)
{
    // The dataset name is dropped here because this text names just the field.
    const QString campo = campoDataset(M).campo;
    return "O Tipo do Campo " + DQ + campo + DQ + " foi modificado !!  " + CR
           + "Atualize a estrutura dos arquivos!!!" + CR + "Entre no " + DQ + "Módulo Principal" + DQ
           + "- Menu " + DQ + "Utilitarios" + DQ + "-" + DQ + "Correção da Base de Dados" + DQ + " - " + DQ
           + "Correção da Estrutura" + DQ + "!!!" + CR + CR
           + "Caso a atualização não resolver o problema, atualize a " + DQ + "Definição das tabelas" + DQ
           + " pela internet no site.";
}

// p is where the phrase "is not a valid value for field" starts. "12 is not a valid value for
// field 'PercPerda'. The allowed range is 0 to 100" gives the value "12", the field "Percentual da
// Perda" and the bounds "0" and "100".
QString faixa(const QString &M, qsizetype p)
{
    static const QString padrao = QStringLiteral("is not a valid value for field");
    static const QString faixaPermitida = QStringLiteral("The allowed range is");
    const QString valor = M.left(p).trimmed();
    QString campo = entreAspasSimples(M, p + padrao.size());
    if (campo == u"PercConsumo") campo = QStringLiteral("Percentual de Consumo");
    else if (campo == u"PercPerda") campo = QStringLiteral("Percentual da Perda");
    QString baixo, alto;
    // The bounds are looked for after the range phrase: a field name holding "to" (Desconto)
    // must not cut them.
    const qsizetype r = M.indexOf(faixaPermitida);
    if (r >= 0) {
        const qsizetype ini = r + faixaPermitida.size();
        const qsizetype to = M.indexOf(QStringLiteral("to"), ini);
        if (to < 0) {
            // Without a "to" there is one bound: the whole remainder becomes the lower one and the
            // upper one stays empty.
            baixo = M.mid(ini).trimmed();
        } else {
            baixo = M.mid(ini, to - ini).trimmed();
            alto = M.mid(to + 2).trimmed();
        }
    }
    return "O Valor Informado de: <" + valor + "%> é Inválido!!  O Valor do Campo  <" + campo
           + ">  deve estar entre  <" + baixo + ">  e  <" + alto + "%>";
}

// The tests run from top to bottom and the first match wins, so their order is part of the logic:
// exact texts and narrow phrases stand before broader ones. A new phrase that contains, or is
// contained in, an existing one must be placed with that in mind.
TraducaoExcecao erroDataset(const QString &M)
{
    // The upper-case copy serves the phrases that are matched in any letter case; the others are
    // compared with M as it came.
    const QString U = MaiusculasAscii(M);
    auto tem = [&](const char16_t *p) { return M.contains(QStringView(p)); };
    auto info = [](const QString &t) { return TraducaoExcecao{informacao(t), false}; };

    if (tem(u"Field") && U.contains(u"NOT FOUND")) return {estrutura(estruturaA(M)), false};
    if (tem(u"Field") && U.contains(u"IS NOT OF THE EXPECTED TYPE")) return {estrutura(estruturaB(M)), false};
    if (M == u"Key violation")
        return {CaixaErro{QStringLiteral("Não foi possível inserir este Registro. Violação de Chave!!"),
                          QStringLiteral("Atenção"), CaixaErro::Icone::Aviso, true},
                false};
    if (M == u"Master has detail records. Cannot delete or modify.")
        return info("Não é possivel deletar este registro." + CR + "Está sendo utilizado em outro(s) cadastro(s)."
                    + CR + CR + "Verifique e tente novamente...");
    if (tem(u"a valid date")) return info(QStringLiteral("Data inválida, favor redigitá-la."));
    // In "Field 'NOME' must have a value" the phrase starts at 13, so 13 - 1 - 6 = 6 characters
    // are taken from index 6: 'NOME', with its quotes. When the phrase comes too early to leave
    // room for a name, the name is empty.
    if (const qsizetype p = M.indexOf(QStringLiteral("must have a value")); p >= 0) {
        // From the 7th character up to two characters before the pattern: the quoted field name.
        const QString nome = p - 1 > 6 ? M.mid(6, p - 1 - 6) : QString();
        return info("O Campo " + nome + " deve ser preenchido!!");
    }
    if (tem(u"Record locked by another user"))
        return info("Acesso ao registro foi negado." + CR + CR + "O mesmo esta em uso por outro usuário." + CR + CR
                    + "Verifique, ou tente mais tarde.");
    if (M == u"Record/Key deleted") return info(QStringLiteral("Este registro foi excluído por outro usuário!!"));
    if (tem(u"Field value required")) {
        // Adding 7 skips "Field:" and the one character after it; without that label the text is
        // taken from index 6.
        const qsizetype f = M.indexOf(QStringLiteral("Field:"));
        return info("O Campo " + desde(M, f < 0 ? 6 : f + 7) + " deve ser preenchido!!");
    }
    if (M == u"Cannot perform this operation on a closed dataset")
        return info(QStringLiteral("Um Arquivo utilizado por esta janela não está Aberto!!"));
    if (tem(u"There is no default printer currently selected"))
        return info(QStringLiteral("ATENÇÃO! Não existe impressora instala ou definida como padrão."));
    if (tem(u"Table does not exist")) {
        // Adding 6 skips "File:" and the one character after it; without that label the text is
        // taken from index 5.
        const qsizetype f = M.indexOf(QStringLiteral("File:"));
        return info("O Arquivo não existe. -> " + desde(M, f < 0 ? 5 : f + 6));
    }
    if (tem(u"Dataset not in edit or insert mode"))
        return info(QStringLiteral("O Arquivo não está em modo edição ou inserção!!"));
    if (tem(u"Cannot focus a disable"))
        return info(QStringLiteral("Não é possível focar uma janela invisível ou inexistente!!"));
    if (tem(u"empty dataset")) return info(QStringLiteral("Operação inválida em uma tabela vazia!!"));
    if (tem(u"Circular datalinks are not")) return info(QStringLiteral("Ocorreu um Circular Datalink!!"));
    if (tem(u"is not a valid floating point")) return info(QStringLiteral("Número inválido favor redigitá-lo!"));
    // The bare "Key violation" was answered above with its own box, so what arrives here carries
    // more text, which is shown after the Portuguese sentence.
    if (tem(u"Key violation")) return info("Violação de chave primária! Código já existe! Verifique! " + CR + M);
    if (tem(u"Invalid input value."))
        return info(QStringLiteral("Conteúdo do campo informado Inválido!! Após [Ok], Pressione [Esc] para "
                                   "retornar o conteúdo anterior"));
    if (const qsizetype p = M.indexOf(QStringLiteral("is not a valid value for field")); p >= 0)
        return info(faixa(M, p));
    // In this function this is the one result that asks for a reconnection; the original text is
    // kept at the end of the message.
    if (U.contains(u"UNABLE TO COMPLETE")) return {informacao("FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + M), true};
    // An unrecognised text is shown untranslated, and an empty one gives a result without a box,
    // so nothing appears.
    if (!M.isEmpty()) return info(M);
    return {};
}

TraducaoExcecao outraExcecao(const QString &M)
{
    // Positions found in U are used below to cut M, so the upper-casing must keep the length of
    // the text unchanged.
    const QString U = MaiusculasAscii(M);
    if (const qsizetype t = U.indexOf(QStringLiteral("TABLE UNKNOWN")); t >= 0) {
        // The name follows the words "Table unknown" and a separator, up to the line feed.
        const QString nome = ateQuebra(M, t + 14);
        return {estrutura("A Tabela " + DQ + nome + DQ + " não foi encontrada no banco de dados !! " + CR
                          + "Atualize a estrutura dos arquivos!!!" + CR + "Como: " + DQ + "Módulo Principal" + DQ
                          + "- Menu " + DQ + "Utilitarios" + DQ + "-" + DQ + "Atualização da Base de Dados" + DQ
                          + " !!!" + CR + CR + "Caso a atualização não resolver o problema, atualize a " + DQ
                          + "Definição das tabelas" + DQ + "-" + DQ + "TABDEF" + DQ
                          + " pelo atualizador automático ou pela internet no site. "),
                false};
    }
    if (U.contains(u"COLUMN UNKNOWN")) {
        // "UNKNOWN" has 7 characters and the separator one more: in "Column unknown\nNOME", k is 7
        // and the name starts at 15. The name is cut at 19999 characters.
        const qsizetype k = U.indexOf(QStringLiteral("UNKNOWN"));
        const QString nome = ateQuebra(M, k + 8).left(19999);
        return {estrutura("O Campo " + DQ + nome + DQ + " não foi encontrado na tabela !! " + CR
                          + "Atualize a estrutura dos arquivos!!!" + CR + "Como: " + DQ + "Módulo Principal" + DQ
                          + "- Menu " + DQ + "Utilitarios" + DQ + "-" + DQ + "Atualização da Base de Dados" + DQ
                          + " !!!" + CR + CR + "Caso a atualização não resolver o problema, atualize a " + DQ
                          + "Definição das tabelas" + DQ + "-" + DQ + "TABDEF" + DQ + " através do módulo " + DQ
                          + "atualizador automático via internet" + DQ + " ou pelo site."),
                false};
    }
    if (U.contains(u"UNABLE TO COMPLETE")) return {informacao("FALHA DE CONEXÃO. TENTE NOVAMENTE!!" + M), true};
    // Unlike the dataset branch, this one gives a box even for an empty message, so an exception
    // of unknown type is still reported.
    return {informacao("O seguinte erro ocorreu..." + CR + "Erro:" + M), false};
}

} // namespace

TraducaoExcecao TraduzExcecao(ClasseExcecao classe, const QString &M)
{
    switch (classe) {
    case ClasseExcecao::ErroDataset:
        return erroDataset(M);
    case ClasseExcecao::Conversao:
        return {informacao("Data ou Número Inválido." + CR
                           + " Verifique se os dados digitados estão dentro da faixa permitida! O seguinte Erro "
                             "Ocorreu:"
                           + M),
                false};
    // Leaves the switch so that this class, and a value outside the enumeration, share the general
    // translation below.
    case ClasseExcecao::Outra:
        break;
    }
    return outraExcecao(M);
}

// ---- the handler ------------------------------------------------------------------------------

namespace {

// The pointer clears itself when the application object, the handler's owner, deletes the handler.
// Callers then see null instead of a dangling address, and a later installation creates a new one.
QPointer<TfrmAppException> &instancia()
{
    static QPointer<TfrmAppException> p;
    return p;
}

// The pending request to end the application, and its exit code. It stays set until
// LimpaTerminoSolicitado resets both fields.
struct Termino {
    bool solicitado = false;
    int codigo = 0;
};

Termino &termino()
{
    static Termino t;
    return t;
}

QString deUtf8(const char *texto)
{
    return QString::fromUtf8(texto ? texto : "");
}

} // namespace

std::optional<DescricaoExcecao> DescreveExcecao(std::exception_ptr E)
{
    if (!E) return std::nullopt;
    try {
        // Rethrowing is how the real type behind the exception_ptr is recovered. The order of the
        // catch clauses matters: the silent Aborted, and OperacaoAbortada with it, comes first,
        // and the general std::exception comes after the specific types it would otherwise hide.
        std::rethrow_exception(E);
    } catch (const data::Aborted &) {
        return std::nullopt;
    } catch (const data::DataSetError &e) {
        return DescricaoExcecao{ClasseExcecao::ErroDataset, e.message()};
    } catch (const fb::FbError &e) {
        return DescricaoExcecao{ClasseExcecao::Outra, e.message()};
    } catch (const std::invalid_argument &e) {
        // std::invalid_argument derives from std::exception, so this clause has to precede the
        // next one; otherwise bad numbers and dates would get the general error text.
        return DescricaoExcecao{ClasseExcecao::Conversao, deUtf8(e.what())};
    } catch (const std::exception &e) {
        return DescricaoExcecao{ClasseExcecao::Outra, deUtf8(e.what())};
    } catch (...) {
        // Something that is not a std::exception has no text to read, so it goes on with an empty
        // message.
        return DescricaoExcecao{ClasseExcecao::Outra, QString()};
    }
}

TfrmAppException::TfrmAppException(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("frmAppException"));
}

void TfrmAppException::AppException(QObject *, std::exception_ptr E)
{
    // The sender plays no part in the message; a failure that arrives from outside is allowed one
    // reconnection.
    trata(E, true);
}

// Calls itself at most once: the inner call passes false, so a failed reopening is translated and
// shown but cannot start another attempt.
void TfrmAppException::trata(std::exception_ptr E, bool permiteReconectar)
{
    const auto d = DescreveExcecao(E);
    if (!d) return;
    const TraducaoExcecao t = TraduzExcecao(d->classe, d->mensagem);
    if (t.caixa) ExibeCaixaErro(*t.caixa);
    // Without the data module or its connection there is nothing to reopen, and the message
    // already shown is the whole response.
    if (!t.reconecta || !permiteReconectar || !dm || !dm->Conexao) return;
    // One new attempt per lost connection: while the server is down, the failure of the
    // attempt is reported once and the user decides when to try again.
    try {
        dm->Conexao->Close();
    } catch (...) {
        // The old attachment is gone with the server; opening anew is what matters.
    }
    try {
        dm->Conexao->Open();
    } catch (...) {
        trata(std::current_exception(), false);
    }
}

void InstalaTratadorExcecoes()
{
    // Later calls find the pointer set and do nothing. If no application object exists yet, the
    // handler is created without a parent.
    if (!instancia()) instancia() = new TfrmAppException(QCoreApplication::instance());
}

TfrmAppException *TratadorExcecoesInstalado()
{
    return instancia().data();
}

void TrataExcecaoNaoTratada(QObject *receptor, std::exception_ptr E)
{
    // The try also covers the handler itself, so a failure while translating, showing the box or
    // reconnecting ends here.
    try {
        if (TfrmAppException *h = instancia()) {
            h->AppException(receptor, E);
            return;
        }
        // Reached just when no handler is installed: the text is shown as it came, and silent
        // exceptions and empty messages are skipped.
        if (const auto d = DescreveExcecao(E); d && !d->mensagem.isEmpty())
            ExibeCaixaErro(CaixaErro{d->mensagem, QStringLiteral("ZUD-ER"), CaixaErro::Icone::Erro, true});
    } catch (...) {
        // Reporting an error must never raise another one into the event loop.
    }
}

void SolicitaTerminoAplicacao(int codigo)
{
    // Recorded before the loop is tested, because QCoreApplication::exit has no effect when no
    // event loop is running; the stored request is then what the program body finds through
    // TerminoSolicitado.
    termino() = {true, codigo};
    if (QCoreApplication::instance() && QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(codigo);
}

bool TerminoSolicitado()
{
    return termino().solicitado;
}

int CodigoTerminoSolicitado()
{
    // Zero both when nothing was requested and when the request carried code 0, so
    // TerminoSolicitado is what tells the two apart.
    return termino().codigo;
}

void LimpaTerminoSolicitado()
{
    termino() = {};
}
