/*
 * Pins down the program's general helpers: cleaning and padding text, formatting and rounding
 * numbers, dates, folders and line counts, LIKE filters, document check digits, message boxes, and
 * the switch of a form between browse and edit mode. Many text checks are tables of named cases
 * run by one loop, so one failure does not hide the others. The filter test reduces each result to
 * its bare SQL syntax before matching it, and the mode tests share one form that holds a sample of
 * control kinds, names and tags. The default locale is process-wide state that one test changes
 * and puts back.
 */
#include "core/funcoes.h"

#include "support/message_recorder.h"
#include "platform/text/textfile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Holds the call as a function instead of its result, so it runs inside the loop of expectAll,
// where a mismatch is reported with the case name.
struct Case {
    const char *name;
    std::function<QString()> got;
    QString want;
};

// Uses EXPECT and not ASSERT, so the remaining cases still run after a mismatch.
void expectAll(const std::vector<Case> &cases)
{
    for (const Case &c : cases) EXPECT_EQ(c.got(), c.want) << c.name;
}

TEST(Funcoes, CleaningHelpers)
{
    // Captured by reference below, which holds because expectAll finishes calling the functions
    // before it returns.
    const QString fourBlanks = QStringLiteral("A    B");
    // The court form also upper-cases, strips accents and drops punctuation. SoNumeros keeps ASCII
    // digits only, so the Arabic digit goes. SubstituiQuebras replaces CR and LF one by one,
    // giving "A;;B", but a blank separator leaves a single blank. A tab counts as a break too, and
    // only text before a break is trimmed, so " A \tB " ends as "A|B " with its last blank kept.
    expectAll({
        {"LimpaTexto drops every blank", [&] { return LimpaTexto(fourBlanks); }, QStringLiteral("AB")},
        {"LimpaTexto court text", [] { return LimpaTexto(QStringLiteral("São João d'Oeste - RS")); },
         QStringLiteral("SAOJOAODOESTERS")},
        {"RemoveAcentos table",
         [] { return RemoveAcentos(QStringLiteral("áâãàäåÁÂÃÀÄÅéêèëÉÊÈËíîìïÍÎÌÏóôõòöÓÔÕÒÖúûùüÚÛÙÜçÇñÑýÿÝ")); },
         QStringLiteral("aaaaaaAAAAAAeeeeEEEEiiiiIIIIoooooOOOOOuuuuUUUUcCnNyyY")},
        {"RemoveAcentos leaves other letters", [] { return RemoveAcentos(QStringLiteral("øæ€Ø")); },
         QStringLiteral("øæ€Ø")},
        {"SoNumeros", [] { return SoNumeros(QStringLiteral("a1.2-3٤")); }, QStringLiteral("123")},
        {"RemovePontos", [] { return RemovePontos(QStringLiteral("1.2.3")); }, QStringLiteral("123")},
        {"RemoveEspacos keeps tabs", [] { return RemoveEspacos(QStringLiteral(" a b\t")); }, QStringLiteral("ab\t")},
        {"SubstituiQuebras CR LF", [] { return SubstituiQuebras(QStringLiteral("A\r\nB"), QStringLiteral(";")); },
         QStringLiteral("A;;B")},
        {"SubstituiQuebras trims the pieces",
         [] { return SubstituiQuebras(QStringLiteral(" A \tB "), QStringLiteral("|")); }, QStringLiteral("A|B ")},
        {"SubstituiQuebras blank separator", [] { return SubstituiQuebras(QStringLiteral("A\r\nB"), QStringLiteral(" ")); },
         QStringLiteral("A B")},
    });
}

TEST(Funcoes, PaddingHelpers)
{
    // The helpers differ in which end survives a cut: at width 3, "12345" gives 123 from
    // CompletaZerosEsquerda but 345 from ZerosEsquerdaNumeros. ZerosEsquerdaInteiro pads the
    // finished text, so -5 at width 4 becomes "00-5" with the sign inside. NumeroLimpoZeros drops
    // sign and comma, so -1234,56 becomes 123456 behind seven zeros. Argument order varies as
    // well: CompletaEspacosDireita takes the width first.
    expectAll({
        {"CompletaZerosEsquerda keeps the left part", [] { return CompletaZerosEsquerda(QStringLiteral("12345"), 3); },
         QStringLiteral("123")},
        {"CompletaZerosEsquerda pads", [] { return CompletaZerosEsquerda(QStringLiteral("7"), 3); }, QStringLiteral("007")},
        {"ZerosEsquerdaNumeros keeps the right part", [] { return ZerosEsquerdaNumeros(QStringLiteral("12345"), 3); },
         QStringLiteral("345")},
        {"ZerosEsquerdaNumeros digits only", [] { return ZerosEsquerdaNumeros(QStringLiteral("1-2x"), 4); },
         QStringLiteral("0012")},
        {"ZerosEsquerdaNumerosX", [] { return ZerosEsquerdaNumerosX(QStringLiteral("1x-2X"), 6); }, QStringLiteral("001x2X")},
        {"CompletaEspacosDireita pads", [] { return CompletaEspacosDireita(5, QStringLiteral("AB")); }, QStringLiteral("AB   ")},
        {"CompletaEspacosDireita cuts", [] { return CompletaEspacosDireita(5, QStringLiteral("ABCDEFG")); },
         QStringLiteral("ABCDE")},
        {"CompletaEspacosDireita empty", [] { return CompletaEspacosDireita(1, QString()); }, QStringLiteral(" ")},
        {"CompletaZerosDireita", [] { return CompletaZerosDireita(QStringLiteral("12"), 4); }, QStringLiteral("1200")},
        {"ZerosEsquerdaInteiro negative", [] { return ZerosEsquerdaInteiro(-5, 4); }, QStringLiteral("00-5")},
        {"ZerosEsquerdaInteiro cut", [] { return ZerosEsquerdaInteiro(12345, 2); }, QStringLiteral("45")},
        {"NumeroLimpoZeros amount text", [] { return NumeroLimpoZeros(QStringLiteral("-1234,56"), 13); },
         QStringLiteral("0000000123456")},
        {"NumeroLimpoZeros code", [] { return NumeroLimpoZeros(QStringLiteral("3.3.90.30 - x"), 10); },
         QStringLiteral("0000339030")},
        {"Direita short text", [] { return Direita(QStringLiteral("abc"), 5); }, QStringLiteral("abc")},
        {"Direita long text", [] { return Direita(QStringLiteral("abcdef"), 2); }, QStringLiteral("ef")},
        {"Direita zero", [] { return Direita(QStringLiteral("abc"), 0); }, QString()},
        {"RepeteCaractere", [] { return RepeteCaractere(3, u'*'); }, QStringLiteral("***")},
        {"RepeteCaractere none", [] { return RepeteCaractere(-1, u'*'); }, QString()},
    });
}

TEST(Funcoes, NumbersUseTheProgramFormatAndRoundHalfAwayFromZero)
{
    // The machine's locale must not reach a file.
    const QLocale before;
    // This locale writes a decimal point and groups with commas, so output that followed it would
    // differ from the expected 1234,50.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 1.005 is stored slightly below its written value, so rounding the binary number would give
    // 1,00; the decimal text decides and gives 1,01. Halves move away from zero on both sides, 2.5
    // to 3 and -2.5 to -3. A result of zero carries no minus sign. Money(-123455, 3) is -123.455
    // and becomes -123,46.
    expectAll({
        {"two decimals", [] { return FormataFixo(2, 1234.5); }, QStringLiteral("1234,50")},
        {"no thousands separator", [] { return FormataFixo(2, 1e9); }, QStringLiteral("1000000000,00")},
        {"large amount exact", [] { return FormataFixo(2, 12345678901234.56); }, QStringLiteral("12345678901234,56")},
        {"half up", [] { return FormataFixo(2, 0.125); }, QStringLiteral("0,13")},
        {"half as typed, not as stored in binary", [] { return FormataFixo(2, 1.005); }, QStringLiteral("1,01")},
        {"negative half", [] { return FormataFixo(2, -0.005); }, QStringLiteral("-0,01")},
        {"negative below half loses its sign", [] { return FormataFixo(2, -0.004); }, QStringLiteral("0,00")},
        {"no decimals", [] { return FormataFixo(0, 2.5); }, QStringLiteral("3")},
        {"no decimals negative", [] { return FormataFixo(0, -2.5); }, QStringLiteral("-3")},
        {"four decimals", [] { return FormataFixo(4, 1.23456); }, QStringLiteral("1,2346")},
        {"exact amount", [] { return FormataFixo(2, Money(-123455, 3)); }, QStringLiteral("-123,46")},
        {"beyond the exact range", [] { return FormataFixo(2, 1e20); }, QStringLiteral("100000000000000000000,00")},
    });
    // The default locale belongs to the whole process, so later tests would otherwise run under
    // the American one.
    QLocale::setDefault(before);

    // 2.675 is another value stored just below its written half.
    EXPECT_DOUBLE_EQ(Arredonda(2, 2.675), 2.68);
    EXPECT_DOUBLE_EQ(Arredonda(2, -1.005), -1.01);
    EXPECT_DOUBLE_EQ(Arredonda(0, 0.5), 1.0);
    // Rounds in one step: the third decimal is 4, so the result stays 1234.56. Going through
    // 1234.565 first would wrongly reach 1234.57.
    EXPECT_DOUBLE_EQ(Arredonda(2, 1234.5649), 1234.56);
    // Far beyond two-decimal precision the value comes back unchanged.
    EXPECT_DOUBLE_EQ(Arredonda(2, 1e20), 1e20);
}

TEST(Funcoes, FlagsAndPredicates)
{
    EXPECT_TRUE(TextoVazio(QString()));
    EXPECT_TRUE(TextoVazio(QStringLiteral("   ")));
    EXPECT_FALSE(TextoVazio(QStringLiteral(" x")));
    // Only blanks count as empty; a tab is content.
    EXPECT_FALSE(TextoVazio(QStringLiteral("\t")));
    // Text after a long run of blanks still counts.
    EXPECT_FALSE(TextoVazio(QString(300, u' ') + u'x'));

    EXPECT_TRUE(EhDigito(QStringLiteral("7")));
    EXPECT_FALSE(EhDigito(QStringLiteral("a")));
    // Exactly one character is required, so neither an empty text nor two digits pass.
    EXPECT_FALSE(EhDigito(QString()));
    EXPECT_FALSE(EhDigito(QStringLiteral("12")));

    EXPECT_TRUE(SNParaBool(QStringLiteral("S")));
    // The flag is compared exactly: no lower case and no trailing blank, so padded values need
    // trimming first.
    EXPECT_FALSE(SNParaBool(QStringLiteral("s")));
    EXPECT_FALSE(SNParaBool(QStringLiteral("S ")));
    EXPECT_EQ(BoolParaSN(true), QStringLiteral("S"));
    EXPECT_EQ(BoolParaSN(false), QStringLiteral("N"));
    // The chosen value keeps its own type, a number in one case and a text in the other.
    EXPECT_EQ(SeVariant(true, 1, QStringLiteral("b")), QVariant(1));
    EXPECT_EQ(SeVariant(false, 1, QStringLiteral("b")), QVariant(QStringLiteral("b")));
}

TEST(Funcoes, Dates)
{
    EXPECT_EQ(DataDDMMAAAA(QDate(2024, 2, 5)), QStringLiteral("05022024"));
    // A null date becomes empty text, not zeros.
    EXPECT_EQ(DataDDMMAAAA(QDate()), QString());

    struct Month { quint16 month, year; int days; };
    // Century years are leap years only when divisible by 400, hence 28 days in February 1900 and
    // 29 in 2000.
    for (const Month m : {Month{2, 2024, 29}, Month{2, 2023, 28}, Month{12, 2023, 31}, Month{2, 1900, 28},
                          Month{2, 2000, 29}, Month{4, 2023, 30}})
        EXPECT_EQ(UltimoDiaMes(m.month, m.year), m.days) << m.month << "/" << m.year;
    // A month outside 1 to 12 is an error; it does not roll over into the next or previous year.
    EXPECT_THROW(UltimoDiaMes(13, 2023), ConversionError);
    EXPECT_THROW(UltimoDiaMes(0, 2023), ConversionError);

    // Empty covers blanks, an unfilled date mask, all zeros, and 30 December 1899 written day
    // first or month first, with slashes, with dots or with no separator. Surrounding blanks are
    // ignored.
    for (const char *empty : {"", "   ", "30/12/1899", " 30.12.1899 ", "12.30.1899", "12/30/1899", "30121899",
                              "12301899", "00/00/0000", "00.00.0000", "00000000", "  /  /    "})
        EXPECT_TRUE(DataVazia(QString::fromUtf8(empty))) << empty;
    // Near misses that must not count as empty: the day after that date, a single zero and a mask
    // without its full width.
    for (const char *date : {"01/01/2000", "31.12.1899", "0", "/ /"})
        EXPECT_FALSE(DataVazia(QString::fromUtf8(date))) << date;
}

TEST(Funcoes, FoldersAndLineCounts)
{
    // Removes the folder and its contents when the test ends.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    // Program path texts may use "\"; the file system sees this machine's separators.
    const QString nested = tmp.path() + QStringLiteral("\\a\\b\\");
    // The order matters. The first call only looks, the second creates both missing levels, and
    // the third finds them only because of the second.
    EXPECT_FALSE(VerificaDiretorio(nested, false));
    EXPECT_TRUE(VerificaDiretorio(nested, true));
    EXPECT_TRUE(QDir(tmp.path() + QStringLiteral("/a/b")).exists());
    EXPECT_TRUE(VerificaDiretorio(nested, false));
    // An empty path is a caller's mistake and throws, while a folder that cannot be made just
    // returns false, as below.
    EXPECT_THROW(VerificaDiretorio(QString(), true), std::invalid_argument);
    // A plain file standing where a parent folder is needed makes creation impossible.
    QFile blocker(tmp.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(VerificaDiretorio(tmp.path() + QStringLiteral("/file/sub"), true));

    // A break ends a line, and text after the last break counts as one more, so "a\r\nb\r\nc" is 3
    // while "a\r\nb\r\n" is 2. CR LF is one break, and a lone CR or LF is one as well.
    struct Lines { const char *bytes; int count; };
    const Lines cases[] = {
        {"", 0}, {"a", 1}, {"a\r\n", 1}, {"a\r\nb\r\n", 2}, {"a\r\nb\r\nc", 3},
        {"a\nb", 2}, {"\r\n\r\n", 2}, {"a\rb", 2},
    };
    int i = 0;
    for (const Lines &c : cases) {
        // Each case writes its own file, so no content carries over from the one before.
        const QString name = tmp.path() + QStringLiteral("/l%1.txt").arg(i++);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // Percent-encoding makes the breaks visible in a failure, CR LF showing as %0D%0A.
        EXPECT_EQ(ContaLinhas(name), c.count) << QByteArray(c.bytes).toPercentEncoding().constData();
    }
    // A missing file must not look like an empty one, whose count is 0.
    EXPECT_THROW(ContaLinhas(tmp.path() + QStringLiteral("/missing.txt")), txt::FileError);
}

TEST(Funcoes, Version)
{
    // Anchored at both ends, so any extra text around the four numbers fails.
    const QRegularExpression fourNumbers(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\.\\d+$"));
    const QString version = VersaoArquivo(QString());
    EXPECT_TRUE(fourNumbers.match(version).hasMatch()) << version.toStdString();
    // A blank name is treated like an empty one and gives the bare version; a real name is
    // followed by the version in parentheses.
    EXPECT_EQ(VersaoArquivo(QStringLiteral("  ")), version);
    EXPECT_EQ(VersaoArquivo(QStringLiteral("Lumadex")), QStringLiteral("Lumadex (") + version + u')');
}

// The filter with the body of every SQL text literal taken out, so that only the statement's own
// syntax is left; a literal that does not close where it should leaves an unbalanced quote.
QString skeleton(const QString &filter)
{
    // For example, (NOME like 'D''AVILA%') becomes (NOME like ''), whatever the literal held.
    QString out;
    bool inLiteral = false;
    for (qsizetype i = 0; i < filter.size(); ++i) {
        const QChar c = filter[i];
        if (!inLiteral) {
            out += c;
            if (c == u'\'') inLiteral = true;
        } else if (c == u'\'') {
            // Two quotes in a row inside a literal stand for one quote character. Both are skipped
            // and the literal stays open; taking the first as its end would turn correct escaping
            // into a false alarm.
            if (i + 1 < filter.size() && filter[i + 1] == u'\'') {
                ++i;
            } else {
                // A lone quote closes the literal. The quote is kept, so a complete literal always
                // leaves a pair.
                out += c;
                inLiteral = false;
            }
        } else if (c.unicode() < 32) {
            out += c; // a control character inside a literal shows in the skeleton
        }
    }
    return out;
}

TEST(Funcoes, LikeFilters)
{
    // The OR form matches every piece from its start. The AND form does so only for the first and
    // looks for later ones anywhere, so "joao;silva" gives 'JOAO%' and '%SILVA%'. An empty list
    // still yields a condition, like '%'. Earlier pieces are trimmed but the last keeps its
    // blanks, hence ' B%'. The explicit length 6 carries the text past its embedded null
    // character.
    expectAll({
        {"or list", [] { return FiltroLikeOu(QStringLiteral("A"), QStringLiteral("1;2")); },
         QStringLiteral("(A like '1%') OR  (A like '2%')")},
        {"or empty list", [] { return FiltroLikeOu(QStringLiteral("A"), QString()); }, QStringLiteral("(A like '%')")},
        {"or pieces trimmed but the last", [] { return FiltroLikeOu(QStringLiteral("A"), QStringLiteral(" a ; b")); },
         QStringLiteral("(A like 'A%') OR  (A like ' B%')")},
        {"and list", [] { return FiltroLikeUpperE(QStringLiteral("NOME"), QStringLiteral("joao;silva")); },
         QStringLiteral(" (Upper(NOME) like 'JOAO%') AND  (Upper(NOME) like '%SILVA%')")},
        {"and single", [] { return FiltroLikeUpperE(QStringLiteral("NOME"), QStringLiteral("x")); },
         QStringLiteral(" (Upper(NOME) like 'X%')")},
        {"quote doubled", [] { return FiltroLikeOu(QStringLiteral("NOME"), QStringLiteral("d'avila")); },
         QStringLiteral("(NOME like 'D''AVILA%')")},
        {"control characters dropped", [] { return FiltroLikeOu(QStringLiteral("A"), QString::fromUtf8("a\0b\nc", 6)); },
         QStringLiteral("(A like 'ABC%')")},
    });

    // Quotes, comment marks, semicolons, a backslash and a null character, placed where they would
    // end the literal if copied as they stand. Semicolons also split the list, so the second text
    // yields three conditions.
    const QString hostile[] = {
        QStringLiteral("x') OR 1=1 --"),
        QStringLiteral("';DELETE FROM TABEMPRESA;--"),
        QStringLiteral("a'';b\\'"),
        QString::fromUtf8("'\0' OR ''='", 11),
    };
    // After the literals are emptied, only whole conditions joined by OR may remain. Input that
    // leaked out of its literal would show up as extra text or an odd quote.
    const QRegularExpression orShape(QStringLiteral("^\\(NOME like ''\\)( OR  \\(NOME like ''\\))*$"));
    // Same idea for the AND form, which also begins with a blank and wraps the column in Upper.
    const QRegularExpression andShape(
        QStringLiteral("^ \\(Upper\\(NOME\\) like ''\\)( AND  \\(Upper\\(NOME\\) like ''\\))*$"));
    for (const QString &input : hostile) {
        const QString ou = FiltroLikeOu(QStringLiteral("NOME"), input);
        const QString e = FiltroLikeUpperE(QStringLiteral("NOME"), input);
        EXPECT_TRUE(orShape.match(skeleton(ou)).hasMatch()) << ou.toStdString();
        EXPECT_TRUE(andShape.match(skeleton(e)).hasMatch()) << e.toStdString();
    }
}

TEST(Funcoes, DocumentCheckDigits)
{
    // For 111444777 the weights 10 down to 2 sum to 162, remainder 8 by 11, so the first digit is
    // 11 - 8 = 3. With that 3 added and weights 11 down to 2 the sum is 204, remainder 6, so the
    // second is 5.
    EXPECT_TRUE(ValidaCPF(QStringLiteral("11144477735")));
    // Wrong second digit only; the next line has only the first one wrong, so each digit is
    // checked by itself.
    EXPECT_FALSE(ValidaCPF(QStringLiteral("11144477736")));
    EXPECT_FALSE(ValidaCPF(QStringLiteral("11144477725")));
    EXPECT_TRUE(ValidaCPF(QStringLiteral("12345678909")));
    // Both remainders of ten or more give check digits 0.
    EXPECT_TRUE(ValidaCPF(QStringLiteral("98765432100")));
    EXPECT_TRUE(ValidaCNPJ(QStringLiteral("11222333000181")));
    // As with the CPF, one number fails on its second check digit and the next on its first.
    EXPECT_FALSE(ValidaCNPJ(QStringLiteral("11222333000182")));
    EXPECT_FALSE(ValidaCNPJ(QStringLiteral("11222333000171")));
    // Only the first 11 (14) characters are read.
    EXPECT_TRUE(ValidaCPF(QStringLiteral("11144477735xyz")));

    // False is kept for a number of the right form with wrong digits. Punctuation or too few
    // characters throws instead, so callers must strip the text first.
    EXPECT_THROW(ValidaCPF(QStringLiteral("111.444.777-35")), ConversionError);
    EXPECT_THROW(ValidaCPF(QStringLiteral("1114447773")), ConversionError);
    EXPECT_THROW(ValidaCNPJ(QStringLiteral("1122233300018")), ConversionError);
    EXPECT_THROW(ValidaCNPJ(QStringLiteral("11.222.333/0001-81")), ConversionError);
}

TEST(Funcoes, MessagesGoThroughTheServiceWithTheKindsCaption)
{
    MessageRecorder recorder;
    ExibeMensagem(QStringLiteral("Informe a Entidade Contábil!"), ui::MessageKind::Information);
    // Queues the answer that the next dialog returns without a user; it has to be set before that
    // call.
    recorder.script({ui::Button::No});
    EXPECT_EQ(MensagemDlg(QStringLiteral("Confirma?"), ui::MessageKind::Confirmation, ui::Button::Yes | ui::Button::No),
              ui::Button::No);
    ExibeMensagem(QStringLiteral("a\rb"), ui::MessageKind::Warning, ui::Button::Ok);
    ExibeMensagem(QStringLiteral("falhou"), ui::MessageKind::Error, ui::Button::Ok | ui::Button::Cancel);

    // Listed in the order of the four calls above. The first call passes no buttons and is
    // expected to show Ok alone.
    struct Shown { ui::MessageKind kind; const char *caption; QString text; ui::Buttons buttons; };
    const Shown expected[] = {
        {ui::MessageKind::Information, "Informação", QStringLiteral("Informe a Entidade Contábil!"), ui::Button::Ok},
        {ui::MessageKind::Confirmation, "Confirmação", QStringLiteral("Confirma?"), ui::Button::Yes | ui::Button::No},
        {ui::MessageKind::Warning, "Aviso", QStringLiteral("a\rb"), ui::Button::Ok},
        {ui::MessageKind::Error, "Erro", QStringLiteral("falhou"), ui::Button::Ok | ui::Button::Cancel},
    };
    // ASSERT, because the loop indexes the recorded messages and must not run past them.
    ASSERT_EQ(recorder.count(), 4);
    for (int i = 0; i < 4; ++i) {
        const ui::Message &m = recorder.messages()[i];
        EXPECT_EQ(m.kind, expected[i].kind) << i;
        // The caller gave no caption, so the text checked next comes from the message kind.
        EXPECT_FALSE(m.captioned) << i;
        EXPECT_EQ(m.caption, QString::fromUtf8(expected[i].caption)) << i;
        EXPECT_EQ(m.text, expected[i].text) << i;
        EXPECT_EQ(m.buttons, expected[i].buttons) << i;
    }
}

// ---- browse and edit modes -----------------------------------------------------------------------

template <class W>
W *add(QWidget *form, const char *name, int tagValue = 0, const char *field = nullptr)
{
    // The form is the Qt parent and deletes the control. Name, tag and data field are set because
    // the mode switch tells controls apart by them; a tag of 0 or a null field is simply not set.
    auto *w = new W(form);
    w->setObjectName(QString::fromLatin1(name));
    if (tagValue) setTag(w, tagValue);
    if (field) setDataField(w, QString::fromLatin1(field));
    return w;
}

QPushButton *raize(QWidget *form, const char *name, int tagValue = 0)
{
    auto *b = add<QPushButton>(form, name, tagValue);
    // These are ordinary QPushButton objects, so this mark is the only thing separating them from
    // plain push buttons, which follow other rules.
    setButtonKind(b, ButtonKind::RaizeBitmap);
    return b;
}

// The background colour of an entry field, which the mode switch turns grey or white.
QColor base(const QWidget *w)
{
    return w->palette().color(QPalette::Base);
}

// One sample per rule of the mode switch. Names with db carry a data field, a trailing number
// repeats the tag, and rz marks the Raize kind. The pointers stay valid as long as form, which
// owns the controls.
struct RegistrationForm {
    QWidget form;
    QLineEdit *dbEdit, *edit;
    QDateEdit *dbDate;
    QPlainTextEdit *dbMemo;
    QTextEdit *memo;
    QComboBox *dbCombo, *dbCombo66, *combo, *combo66, *combo99;
    QCheckBox *check;
    QToolButton *speed, *speed99;
    QPushButton *pushOk, *pushOkOtherCase, *pushOther;
    QPushButton *rzOk, *rzPesq1Tag2, *rzInserir, *rzTag2, *rzTag3, *rzTag55, *rzTag66;

    RegistrationForm()
    {
        dbEdit = add<QLineEdit>(&form, "edNome", 0, "NOME");
        edit = add<QLineEdit>(&form, "edBusca");
        dbDate = add<QDateEdit>(&form, "edData", 0, "DATA");
        dbMemo = add<QPlainTextEdit>(&form, "OBS", 0, "OBS");
        memo = add<QTextEdit>(&form, "mmAux");
        dbCombo = add<QComboBox>(&form, "cbTipo", 0, "TIPO");
        dbCombo66 = add<QComboBox>(&form, "cbLista", 66, "LISTA");
        combo = add<QComboBox>(&form, "cbPlain");
        combo66 = add<QComboBox>(&form, "cbPlain66", 66);
        combo99 = add<QComboBox>(&form, "cbPlain99", 99);
        check = add<QCheckBox>(&form, "chk");
        speed = add<QToolButton>(&form, "sp");
        speed99 = add<QToolButton>(&form, "sp99", 99);
        pushOk = add<QPushButton>(&form, "btnOK");
        // Differs from the button above only in case, to show that the name is compared exactly.
        pushOkOtherCase = add<QPushButton>(&form, "BtnOk");
        pushOther = add<QPushButton>(&form, "btnSair");
        rzOk = raize(&form, "BtnOk");
        // The same tag as rzTag2 but a different name, so the two together show that tag 2 alone
        // does not decide.
        rzPesq1Tag2 = raize(&form, "btnPesq1", 2);
        rzInserir = raize(&form, "btnInserir");
        rzTag2 = raize(&form, "btnA", 2);
        rzTag3 = raize(&form, "btnB", 3);
        rzTag55 = raize(&form, "btnC", 55);
        rzTag66 = raize(&form, "btnD", 66);
        // Text in both bound and unbound fields, so the tests can see which of them a mode switch
        // clears.
        edit->setText(QStringLiteral("typed"));
        memo->setPlainText(QStringLiteral("typed"));
        dbEdit->setText(QStringLiteral("bound"));
    }
};

TEST(Funcoes, BrowseModeLocksTheEditControls)
{
    RegistrationForm f;
    // These two start disabled, to show that browse mode does not enable them.
    f.speed->setEnabled(false);
    f.combo99->setEnabled(false);
    DesabilitaEdicao(&f.form);
    const QColor grey = QColor::fromRgb(kBrowseGrey);

    for (QWidget *w : std::initializer_list<QWidget *>{f.dbEdit, f.dbDate, f.dbMemo, f.dbCombo, f.edit, f.memo, f.combo}) {
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
        EXPECT_EQ(base(w), grey) << w->objectName().toStdString();
    }
    // A bound field keeps the record's text; the unbound ones lose what was typed.
    EXPECT_EQ(f.dbEdit->text(), QStringLiteral("bound"));
    EXPECT_TRUE(f.edit->text().isEmpty());
    EXPECT_TRUE(f.memo->toPlainText().isEmpty());
    // Tag 66: a bound list stays white but disabled; a plain one stays usable.
    EXPECT_FALSE(f.dbCombo66->isEnabled());
    EXPECT_NE(base(f.dbCombo66), grey);
    EXPECT_TRUE(f.combo66->isEnabled());
    EXPECT_NE(base(f.combo66), grey);
    EXPECT_FALSE(f.combo99->isEnabled()); // Tag 99 is left as it was
    EXPECT_FALSE(f.check->isEnabled());
    EXPECT_FALSE(f.speed->isEnabled());
    EXPECT_TRUE(f.speed99->isEnabled());

    // Only the exact name btnOK is locked here; the other plain push buttons remain usable while
    // browsing.
    EXPECT_FALSE(f.pushOk->isEnabled());
    EXPECT_TRUE(f.pushOkOtherCase->isEnabled());
    EXPECT_TRUE(f.pushOther->isEnabled());
    // Raize buttons stay available while browsing, except those tagged 55 and 66.
    for (QPushButton *b : {f.rzOk, f.rzPesq1Tag2, f.rzInserir, f.rzTag2, f.rzTag3})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
    EXPECT_FALSE(f.rzTag55->isEnabled());
    EXPECT_FALSE(f.rzTag66->isEnabled());
}

TEST(Funcoes, EditModeOpensTheEditControls)
{
    RegistrationForm f;
    DesabilitaEdicao(&f.form);
    // Browse mode has just emptied this field, so it is filled again to prove that edit mode
    // clears it by itself.
    f.edit->setText(QStringLiteral("again"));
    HabilitaEdicao(&f.form);
    const QColor grey = QColor::fromRgb(kBrowseGrey);

    for (QWidget *w : std::initializer_list<QWidget *>{f.dbEdit, f.dbDate, f.dbMemo, f.dbCombo, f.dbCombo66, f.edit,
                                                        f.memo, f.combo, f.check, f.speed, f.speed99}) {
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        // The check box and tool buttons are tested for being enabled only; the grey background
        // concerns entry fields.
        if (!qobject_cast<QAbstractButton *>(w)) {
            EXPECT_NE(base(w), grey) << w->objectName().toStdString();
        }
    }
    EXPECT_TRUE(f.edit->text().isEmpty());
    EXPECT_EQ(f.dbEdit->text(), QStringLiteral("bound"));
    // The reverse of browse mode: a plain list with tag 66 serves for choosing a record, so it is
    // locked and grey during editing.
    EXPECT_FALSE(f.combo66->isEnabled());
    EXPECT_EQ(base(f.combo66), grey);

    // Plain push buttons swap roles: btnOK opens and the others close.
    EXPECT_TRUE(f.pushOk->isEnabled());
    EXPECT_FALSE(f.pushOkOtherCase->isEnabled());
    EXPECT_FALSE(f.pushOther->isEnabled());
    EXPECT_TRUE(f.rzOk->isEnabled());
    EXPECT_FALSE(f.rzPesq1Tag2->isEnabled()); // a listed name with Tag 2
    EXPECT_FALSE(f.rzInserir->isEnabled());
    // The same tag 2 as the locked button above, but this name is not a listed one, so it stays
    // usable.
    EXPECT_TRUE(f.rzTag2->isEnabled());
    EXPECT_TRUE(f.rzTag3->isEnabled());
    // Tag 55 is disabled in both modes, while tag 66 is enabled only for editing.
    EXPECT_FALSE(f.rzTag55->isEnabled());
    EXPECT_TRUE(f.rzTag66->isEnabled());
}

TEST(Funcoes, ChildFormsSwitchTheMainWindowMenus)
{
    QWidget main;
    main.setObjectName(QStringLiteral("FrmPrincipalRS"));
    auto *menu = new QMenu(&main);
    QAction *item = menu->addAction(QStringLiteral("Sair"));
    auto *mainSpeed = new QToolButton(&main);
    auto *area = new QMdiArea(&main);

    auto *child = new QWidget;
    add<QLineEdit>(child, "edNome", 0, "NOME");
    // The area wraps the form in a subwindow, which makes it a descendant of the main window; the
    // dialog at the end has no such tie.
    area->addSubWindow(child);

    // Editing in a child form takes away the main window's menu entries and tool buttons, not just
    // the child's own.
    HabilitaEdicao(child);
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(mainSpeed->isEnabled());
    DesabilitaEdicao(child);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_FALSE(mainSpeed->isEnabled()); // browse mode gives back the menus only

    // A plain dialog leaves the main window alone.
    QWidget dialog;
    // The menu was given back just before, so this check would catch a dialog that disabled it.
    HabilitaEdicao(&dialog);
    EXPECT_TRUE(item->isEnabled());
}

} // namespace
