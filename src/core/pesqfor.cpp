/*
 * Searches suppliers by name, by document or by both, and lists the matches in a grid. Key and
 * focus events of the two edits and the grid pass through eventFilter, which starts the search on
 * Enter, limits typing in the document field and checks the document when the focus leaves it.
 * That check must come before btnProcurarClick, because it puts the text into the masked form used
 * in the query and sets documentoRecusado_, which blocks the search. No query runs until the user
 * asks for one.
 */
#include "core/pesqfor.h"

#include "core/funcoes.h"
#include "core/gradepesquisa.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/provider.h"
#include "platform/ui/messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const char *const kSelect =
    "select CODIF,NOME,INSMF,ENDER,CEPCI,BAIRRO,CEP,TELEF,FAX,CONTATO,EMAIL FROM DESFOR D ";

bool ehEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Typed letters become capitals, as the fields are searched in capitals.
void maiusculas(QLineEdit *edit)
{
    // textEdited is emitted for user edits only, so the setText below does not call this handler
    // again.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &t) {
        const QString up = t.toUpper();
        if (up == t) return;
        // setText moves the cursor to the end, so the position is saved and put back; otherwise
        // typing in the middle of a word would jump.
        const int pos = edit->cursorPosition();
        edit->setText(up);
        edit->setCursorPosition(pos);
    });
}

// Expects 11 digits and does no check itself: 12345678909 becomes 123.456.789-09, which is 14
// characters.
QString mascaraCPF(const QString &s)
{
    return s.mid(0, 3) + u'.' + s.mid(3, 3) + u'.' + s.mid(6, 3) + u'-' + s.mid(9, 2);
}

// Expects 14 digits: 12345678000195 becomes 12.345.678/0001-95, which is 18 characters, the size
// of the INSMF field.
QString mascaraCNPJ(const QString &s)
{
    return s.mid(0, 2) + u'.' + s.mid(2, 3) + u'.' + s.mid(5, 3) + u'/' + s.mid(8, 4) + u'-' + s.mid(12, 2);
}

} // namespace

TFrmpesqFor::TFrmpesqFor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmpesqFor"));
    setWindowTitle(QStringLiteral("Pesquisa Fornecedor"));
    resize(640, 440);

    QueryFor = new data::ClientDataSet(QStringLiteral("QueryFor"), this);
    // Adds one field to the dataset, with a display label only for those that pass a title.
    auto campo = [this](data::FieldDef d, const char *titulo = nullptr) {
        if (titulo) d.displayLabel = QString::fromUtf8(titulo);
        QueryFor->addField(d);
    };
    campo(data::FieldDef::of(QStringLiteral("CODIF"), data::FieldType::Integer, true), "Código");
    campo(data::FieldDef::string(QStringLiteral("NOME"), 80), "Nome");
    campo(data::FieldDef::string(QStringLiteral("INSMF"), 18), "CNPJ/CPF");
    campo(data::FieldDef::string(QStringLiteral("ENDER"), 80));
    campo(data::FieldDef::string(QStringLiteral("CEPCI"), 40));
    campo(data::FieldDef::string(QStringLiteral("BAIRRO"), 40));
    campo(data::FieldDef::string(QStringLiteral("CEP"), 9));
    campo(data::FieldDef::string(QStringLiteral("TELEF"), 15));
    campo(data::FieldDef::string(QStringLiteral("FAX"), 15));
    campo(data::FieldDef::string(QStringLiteral("CONTATO"), 40));
    campo(data::FieldDef::string(QStringLiteral("EMAIL"), 80));

    pnlTitulo = TituloPesquisa(QStringLiteral("   PESQUISA FORNECEDORES"), this);

    auto *lblNome = new QLabel(QStringLiteral("NOME - Digite o nome e pressione <ENTER>"), this);
    ednome = new QLineEdit(this);
    ednome->setObjectName(QStringLiteral("ednome"));
    ednome->setToolTip(QStringLiteral("Para pesquisar a palavra em qualquer lugar do texto \n"
                                      "digite  a tecla \";\" (ponto e virgula) antes da palavra a ser pesquisada."));
    maiusculas(ednome);
    auto *lblDoc = new QLabel(QStringLiteral("CNPJ/CPF e pressione <ENTER>"), this);
    EDTCNPJ = new QLineEdit(this);
    EDTCNPJ->setObjectName(QStringLiteral("EDTCNPJ"));
    maiusculas(EDTCNPJ);
    btnProcurar = new QPushButton(QStringLiteral("&Procurar"), this);
    btnProcurar->setObjectName(QStringLiteral("btnProcurar"));
    connect(btnProcurar, &QPushButton::clicked, this, &TFrmpesqFor::btnProcurarClick);

    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    setTag(DBGrid1, 66);
    modelo_ = new data::DataSetModel(QueryFor, this);
    // The grid shows three of the eleven fields; the others are fetched too and can be read from
    // the current row.
    modelo_->setColumns({QStringLiteral("CODIF"), QStringLiteral("NOME"), QStringLiteral("INSMF")});
    ConfiguraGradePesquisa(DBGrid1, modelo_);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFrmpesqFor::DBGrid1TitleClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { btnConfirmar->click(); });

    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    connect(btnConfirmar, &QPushButton::clicked, this, &QDialog::accept);
    btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    btnIncluir = new QPushButton(QStringLiteral("&Incluir"), this);
    btnIncluir->setObjectName(QStringLiteral("btnIncluir"));
    btnIncluir->hide();
    // Enter belongs to the edits and the grid here, never to a default button.
    for (QPushButton *b : {btnProcurar, btnConfirmar, btnCancelar, btnIncluir}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    // Installed once all the widgets exist, since the filter compares against and clicks several
    // of them.
    ednome->installEventFilter(this);
    EDTCNPJ->installEventFilter(this);
    DBGrid1->installEventFilter(this);

    auto *busca = new QGridLayout;
    busca->addWidget(lblNome, 0, 0);
    busca->addWidget(lblDoc, 0, 1);
    busca->addWidget(ednome, 1, 0);
    busca->addWidget(EDTCNPJ, 1, 1);
    busca->addWidget(btnProcurar, 1, 2);
    busca->setColumnStretch(0, 3);
    busca->setColumnStretch(1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnIncluir);
    botoes->addStretch(1);
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlTitulo);
    layout->addLayout(busca);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(botoes);
}

TFrmpesqFor::~TFrmpesqFor()
{
    // Ends the dataset's use of dspFor before that member is destroyed; the dataset itself is
    // deleted later as a child object.
    QueryFor->close();
}

void TFrmpesqFor::showEvent(QShowEvent *event)
{
    // Only a show made by the program counts; being restored by the window system does not.
    if (!event->spontaneous()) FormShow();
    QDialog::showEvent(event);
    ednome->setFocus();
}

void TFrmpesqFor::FormShow()
{
    btnIncluir->hide();
}

bool TFrmpesqFor::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        if ((watched == ednome || watched == EDTCNPJ) && ehEnter(k)) {
            // Moving the focus first makes the document field lose it at once, so the document is
            // checked and masked, or refused, before the click below runs the search.
            btnProcurar->setFocus(Qt::TabFocusReason);
            btnProcurar->click();
            // The key stops here, so neither the edit nor the dialog handles Enter a second time.
            return true;
        }
        if (watched == EDTCNPJ) {
            const QString t = k->text();
            const bool edicao = k->key() == Qt::Key_Backspace || k->key() == Qt::Key_Delete || k->key() == Qt::Key_Left
                                || k->key() == Qt::Key_Right || k->key() == Qt::Key_Home || k->key() == Qt::Key_End
                                || k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab
                                || (k->modifiers() & Qt::ControlModifier);
            // Editing keys, Ctrl combinations and keys without text go through, as does a single
            // digit from 0 to 9. So 7 is accepted and A is swallowed, while Ctrl+V passes and may
            // bring in other characters.
            if (!edicao && !t.isEmpty() && !(t.size() == 1 && t[0] >= u'0' && t[0] <= u'9')) return true;
        }
        if (watched == DBGrid1 && ehEnter(k)) {
            btnConfirmar->click();
            return true;
        }
    } else if (watched == EDTCNPJ && event->type() == QEvent::FocusIn) {
        EDTCNPJEnter();
    } else if (watched == EDTCNPJ && event->type() == QEvent::FocusOut) {
        // During FocusOut the application already reports the widget that is gaining the focus,
        // which is how a move to btnCancelar can be recognised below.
        const Qt::FocusReason motivo = static_cast<QFocusEvent *>(event)->reason();
        // Only a move to another control of this form leaves the field; a box or another
        // window taking the focus does not, nor does cancelling the search.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason
            && QApplication::focusWidget() != btnCancelar) {
            // A refused document takes the focus back (once the focus change in progress is
            // over) and stops the search that the move may have been for.
            documentoRecusado_ = !EDTCNPJExit();
            if (documentoRecusado_) QTimer::singleShot(0, EDTCNPJ, [this] { EDTCNPJ->setFocus(Qt::OtherFocusReason); });
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmpesqFor::EDTCNPJEnter()
{
    // Strips the mask on entry so that the length test on exit counts digits. A masked CPF such as
    // 123.456.789-09 has 14 characters and would otherwise be taken for a CNPJ.
    const QString digitos = SoNumeros(EDTCNPJ->text());
    if (digitos != EDTCNPJ->text()) EDTCNPJ->setText(digitos);
}

bool TFrmpesqFor::EDTCNPJExit()
{
    const QString texto = EDTCNPJ->text();
    // An empty field is accepted, which allows a search by name alone and clears an earlier
    // refusal.
    if (texto.isEmpty()) return true;
    const QString t = texto.trimmed();
    // Fewer than 14 characters means a CPF: 11 digits go to ValidaCPF, 14 to ValidaCNPJ. A partly
    // typed CNPJ of 12 digits is therefore also checked, and reported, as a CPF.
    const bool cpf = t.size() < 14;
    bool valido = false;
    try {
        valido = cpf ? ValidaCPF(t) : ValidaCNPJ(t);
    } catch (const ConversionError &) {
        // Too few digits for a document: the same answer as a wrong check digit.
        valido = false;
    }
    if (!valido) {
        ui::messageBox(QStringLiteral("Atenção"), cpf ? QStringLiteral("CPF Inválido !!!") : QStringLiteral("CNPJ Inválido !!!"),
                       ui::Icon::Error);
        return false;
    }
    // The mask matters beyond looks, because the search compares INSMF with this text as it
    // stands.
    EDTCNPJ->setText(cpf ? mascaraCPF(t) : mascaraCNPJ(t));
    return true;
}

void TFrmpesqFor::btnProcurarClick()
{
    // Set by the last check of the document field; it stays set until a later exit from that field
    // is accepted.
    if (documentoRecusado_) return;
    QStringList condicoes;
    const QString nome = ednome->text();
    const QString documento = EDTCNPJ->text();
    // Each filled field adds one condition, joined by AND. With both empty there is no WHERE and
    // the whole table is listed.
    if (!TextoVazio(nome)) condicoes << FiltroLikeUpperE(QStringLiteral("NOME"), nome);
    if (!TextoVazio(documento)) condicoes << QStringLiteral("INSMF = :INSMF");
    QString sql = QString::fromLatin1(kSelect);
    if (!condicoes.isEmpty()) sql += QStringLiteral(" WHERE ") + condicoes.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY NOME, CODIF");

    QueryFor->close();
    QueryFor->setCommandText(sql);
    // Uses the same test that put :INSMF into the text, so the parameter is set exactly when the
    // statement has it. The document travels as a parameter and not as part of the SQL.
    if (!TextoVazio(documento)) QueryFor->setParam(QStringLiteral("INSMF"), data::textValue(documento));
    // Created at the first search and then reused by this dialog, unlike AbrePesquisa, which makes
    // a new provider each time.
    if (!dspFor) dspFor = ProvedorConexao();
    QueryFor->setProvider(dspFor.get());
    QueryFor->open();
    // With the focus on the grid, a further Enter confirms the current row through eventFilter.
    DBGrid1->setFocus();
}

void TFrmpesqFor::DBGrid1TitleClick(int coluna)
{
    QCoreApplication::processEvents();
    // The titles can be clicked before any search has run, when there is nothing to sort.
    if (!QueryFor->isActive()) return;
    // Grid columns are a subset of the fields, so the column number is translated to a field
    // index; a negative result means no field and is ignored.
    const int f = modelo_->fieldIndexOfColumn(coluna);
    if (f < 0) return;
    // Reorders by the clicked field without changing the command text, so the next search still
    // asks for NOME, CODIF order.
    QueryFor->setIndexFieldNames(QueryFor->fieldDef(f).name);
    QueryFor->first();
}
