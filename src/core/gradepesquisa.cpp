/*
 * Gives the lookup dialogs one grid setup, one caption style and one way to load rows. A dialog
 * calls ConfiguraGradePesquisa once while it is built, then AbrePesquisa each time its rows must
 * be fetched. The caller owns the provider, and the dataset only gets a raw pointer to it.
 */
#include "core/gradepesquisa.h"

#include "core/basedados.h"
#include "platform/data/clientdataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/data/provider.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>

void ConfiguraGradePesquisa(QTableView *grade, data::DataSetModel *modelo)
{
    modelo->setReadOnly(true);
    grade->setModel(modelo);
    // This has to follow setModel, because the view gets a new selection model whenever its model
    // is set.
    modelo->attachSelection(grade->selectionModel());
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->setAlternatingRowColors(true);
    grade->verticalHeader()->hide();
    grade->horizontalHeader()->setStretchLastSection(true);
    // Record 1 (odd) on the first row, record 2 (even) on the alternate one.
    QPalette pal = grade->palette();
    pal.setColor(QPalette::Base, QColor(0xE6, 0xEF, 0xEF));
    pal.setColor(QPalette::AlternateBase, QColor(0xEF, 0xF7, 0xF7));
    pal.setColor(QPalette::Text, Qt::black);
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
        pal.setColor(g, QPalette::Highlight, QColor(0x9C, 0xDE, 0xF7));
        pal.setColor(g, QPalette::HighlightedText, Qt::black);
    }
    grade->setPalette(pal);
}

std::unique_ptr<data::Provider> ProvedorConexao()
{
    return std::make_unique<data::Provider>(dm->Conexao->database());
}

QLabel *TituloPesquisa(const QString &texto, QWidget *parent)
{
    auto *titulo = new QLabel(texto, parent);
    titulo->setObjectName(QStringLiteral("pnlTitulo"));
    titulo->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px;"));
    return titulo;
}

void AbrePesquisa(data::ClientDataSet *cds, std::unique_ptr<data::Provider> &provedor, QTableView *grade)
{
    // Close first: the assignment below destroys the previous provider, which the dataset may
    // still point to from the last opening.
    cds->close();
    provedor = ProvedorConexao();
    cds->setProvider(provedor.get());
    cds->open();
    grade->setFocus();
}
