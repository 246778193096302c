#pragma once
// SQL text of the statutory reports on education, health, the consolidated annex and the
// councillors' remuneration. The functions only assemble text; the report data modules open
// it. Column names and their order are what the report layouts read.
//
// Inputs are texts as the report forms hold them:
// - entidade: an entity code (whole number), blank for every entity;
// - dtIni, dtFim: "dd.mm.yyyy"; characters 7 to 10 of dtFim are the year that chooses between
//   the code lists valid up to 2020 and those from 2021 (ConversionError when not a number);
// - anexo: "E" education, "S" health, "F" the education fund, "F60" the fund's 60 % share,
//   "F60_1" the second expense selection of that share, "OC" credit operations, "D5" the revenue
//   base of the councillors' report. A kind that a builder has no figures for raises
//   std::invalid_argument rather than yielding broken SQL.
// - tipo: "R" for the councillors' payables of earlier years, anything else for the year's own.
//
// Values reach the text only as whole numbers or as literals with their quotes doubled.

#include <QString>

// "  AND <alias>.EMPRESA = <code> ", or empty for a blank entity.
QString getFiltroEntidade(const QString &alias, const QString &entidade);
// " AND (<OR of Z.CODRENUMERO LIKE patterns>)" for the annex's revenue codes.
QString getFiltroReceita_Anexos(const QString &dtIni, const QString &dtFim, const QString &anexo);
// "  AND (<OR of element conditions on alias C>) ": retirement and pension expense.
QString getFiltroGastosComAposentadorias(const QString &dtIni, const QString &dtFim);
// The same form: councillors' remuneration expense.
QString getFiltroRemuneracaoVereadores(const QString &dtIni, const QString &dtFim);

// GRUPO, TIPO (1 revenue, 2 deduction), CODRE, NOMRE, N2, NOME2, FONCODIGO, TOTALREC, PERC.
QString getSQLReceita_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                             const QString &anexo);
// GRUPO, TIPO, N2, NOME2, FONCODIGO, TOTALREC.
QString getSQLReceitaFonte_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                  const QString &anexo);
// GRUPO, FONCODIGO, SUBFUNCAO ("code - name"), VALORLIQ.
QString getSQLDespesa_Anexos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                             const QString &anexo);
// One row, VALOR: the period's financial yields of the annex's sources net of their
// deductions, sign reversed.
QString getSQLDespesaLiqComRendimentos(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                       const QString &anexo);
// One row, VALOR: the education fund's receipts plus its deductions.
QString getSQLRetornoFUNDEB(const QString &entidade, const QString &dtIni, const QString &dtFim);
// GRUPO, TIPO (1 revenue, 2 its deductions, 3 the annex's excluded revenue, sign reversed),
// TIPO_TITULO, CODRE, NOMRE, TOTALREC; the whole municipality.
QString getSQLReceitaTotalMunicipio(const QString &dtIni, const QString &dtFim, const QString &anexo);
// GRUPO, CATECSUB, NOME, TOTALLIQ.
QString getSQLRemuneracaoVereadoes(const QString &entidade, const QString &dtIni, const QString &dtFim,
                                   const QString &tipo);
