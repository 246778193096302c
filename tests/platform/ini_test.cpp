/*
 * Exercises txt::IniFile against real files in a temporary directory. The tests put raw bytes on
 * disk, act through an IniFile opened on the same path, then check the values it reads or the
 * whole file byte for byte, so a change to an untouched line shows up. Most start from kShared,
 * and the expected result of a write is that text with one fragment replaced. The file is read
 * back while the IniFile is still alive, so each write has to reach the disk before its call
 * returns.
 */
#include "platform/text/inifile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A file as the suite leaves it: a comment on top, keys in mixed case and spacing, another program's
// section with an accented value in Windows-1252, a quoted value, a section ending in a blank line.
const QByteArray kShared = "; Configura\xE7\xE3o do sistema\r\n"
                           "\r\n"
                           "[VURM]\r\n"
                           "Ano=2023\r\n"
                           "servidor = srv01  \r\n"
                           ";Servidor=antigo\r\n"
                           "Caminho_Base_Dados=\"/dados/VURM_8/\"\r\n"
                           "\r\n"
                           "[OutroPrograma]\r\n"
                           "Cidade=S\xE3o Jo\xE3o\r\n"
                           "[lumadex]\r\n"
                           "BLOCO_NOTAS=notepad.exe\r\n";

// GoogleTest builds a new fixture for each test, so each one starts with an empty directory, which
// QTemporaryDir deletes together with its files at the end.
class IniTest : public ::testing::Test {
protected:
    QString path(const QString &name = QStringLiteral("VURM.INI")) const { return dir.filePath(name); }
    void put(const QByteArray &bytes, const QString &name = QStringLiteral("VURM.INI")) const
    {
        // Without QIODevice::Text the line ends reach the disk exactly as given. WriteOnly
        // truncates, so a second call resets the file, and f closes when it goes out of scope,
        // before the test opens the path.
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray bytes(const QString &name = QStringLiteral("VURM.INI")) const
    {
        QFile f(path(name));
        // The marker keeps a file that cannot be opened distinct from an empty one when bytes are
        // compared.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir dir;
};

TEST_F(IniTest, ReadsWithoutRegardToCaseTrimmedAndWithDefaults)
{
    put(kShared);
    const txt::IniFile ini(path());
    EXPECT_EQ(ini.readString("vurm", "ANO"), "2023");
    // On disk this is "servidor = srv01  ": the blanks around = and at the end are not part of the
    // value, nor are the quotes around the path below.
    EXPECT_EQ(ini.readString("VURM", "Servidor"), "srv01");
    EXPECT_EQ(ini.readString("Vurm", "caminho_base_dados"), "/dados/VURM_8/");
    EXPECT_EQ(ini.readString("OUTROPROGRAMA", "cidade"), QStringLiteral("São João"));
    EXPECT_EQ(ini.readString("Lumadex", "bloco_notas"), "notepad.exe");
    EXPECT_EQ(ini.readString("VURM", "DLL", "padrao"), "padrao");
    EXPECT_EQ(ini.readString("Nenhuma", "Ano", "x"), "x");
    // A commented line is no entry, not even for a caller who asks for its literal text as the
    // key.
    EXPECT_EQ(ini.readString("VURM", ";Servidor", "comentario"), "comentario");
    EXPECT_EQ(ini.readInteger("VURM", "Ano", 0), 2023);
    EXPECT_EQ(ini.readInteger("VURM", "Servidor", -1), -1);
    EXPECT_TRUE(ini.sectionExists("LUMADEX"));
    EXPECT_FALSE(ini.sectionExists("analytics"));
    EXPECT_TRUE(ini.valueExists("vurm", "SERVIDOR"));
    EXPECT_FALSE(ini.valueExists("OutroPrograma", "Ano"));
    // Keys come back in file order with their spelling on disk; the commented ;Servidor is left
    // out.
    EXPECT_EQ(ini.readSection("vurm"), QStringList({"Ano", "servidor", "Caminho_Base_Dados"}));
}

// Each write changes only its own line (or adds one); every other byte stays.
TEST_F(IniTest, WriteKeepsTheRestOfTheFileByteForByte)
{
    struct Case {
        const char *name;
        std::function<void(txt::IniFile &)> write;
        QByteArray from, to; // kShared with `from` replaced by `to`
    };
    // DLL goes before the blank line that ends [VURM], not after it. The literal "\xED" "cio" is
    // split because c is a hex digit and would otherwise be read as part of the escape.
    const Case cases[] = {
        {"existing key keeps its spelling", [](txt::IniFile &i) { i.writeString("vurm", "ANO", "2024"); },
         "Ano=2023\r\n", "Ano=2024\r\n"},
        {"spacing around = is kept", [](txt::IniFile &i) { i.writeString("VURM", "Servidor", "srv02"); },
         "servidor = srv01  \r\n", "servidor = srv02\r\n"},
        {"new key at the end of its section",
         [](txt::IniFile &i) { i.writeString("vurm", "DLL", "fbclient.dll"); },
         "Caminho_Base_Dados=\"/dados/VURM_8/\"\r\n",
         "Caminho_Base_Dados=\"/dados/VURM_8/\"\r\nDLL=fbclient.dll\r\n"},
        {"Windows-1252 on disk", [](txt::IniFile &i) { i.writeString("LUMADEX", "CAMINHO_ANT", "C:\\Exercício"); },
         "BLOCO_NOTAS=notepad.exe\r\n", "BLOCO_NOTAS=notepad.exe\r\nCAMINHO_ANT=C:\\Exerc\xED" "cio\r\n"},
        {"new section at the end", [](txt::IniFile &i) { i.writeString("analytics", "cidade", "Porto Alegre"); },
         "BLOCO_NOTAS=notepad.exe\r\n", "BLOCO_NOTAS=notepad.exe\r\n[analytics]\r\ncidade=Porto Alegre\r\n"},
        {"delete one key", [](txt::IniFile &i) { i.deleteKey("outroprograma", "CIDADE"); },
         "Cidade=S\xE3o Jo\xE3o\r\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        put(kShared);
        txt::IniFile ini(path());
        c.write(ini);
        QByteArray expected = kShared;
        // replace() does nothing when the text is absent, which would turn the expectation into
        // the unchanged file. It also replaces each occurrence, so `from` must occur once in
        // kShared.
        ASSERT_TRUE(expected.contains(c.from));
        expected.replace(c.from, c.to);
        EXPECT_EQ(bytes(), expected);
    }
    put(kShared);
    txt::IniFile ini(path());
    // The key matches without regard to case and the value is compared trimmed, so the spelling
    // Ano stays as well.
    ini.writeString("vurm", "ano", "  2023 "); // the same value: nothing to change
    ini.deleteKey("VURM", "naoexiste");
    EXPECT_EQ(bytes(), kShared);
}

TEST_F(IniTest, LineEndsOfTheFileAreKeptAndOursAreCrLf)
{
    // Another program wrote LF only and left the last line without a line end.
    put("[Lumadex]\nA=1\n[Outra]\nB=2");
    txt::IniFile ini(path());
    ini.writeString("lumadex", "C", "3");
    // B=2 has no line end, so it must get one first, or the file would end in B=2D=4.
    ini.writeString("outra", "D", "4");
    EXPECT_EQ(bytes(), QByteArray("[Lumadex]\nA=1\nC=3\r\n[Outra]\nB=2\r\nD=4\r\n"));
    EXPECT_EQ(ini.readSection("OUTRA"), QStringList({"B", "D"}));
}

TEST_F(IniTest, MissingFileReadsDefaultsAndIsCreatedOnFirstWrite)
{
    txt::IniFile ini(path("LumadexPARAM.INI"));
    EXPECT_EQ(ini.readString("Lumadex", "GERAPADPOR", "0"), "0");
    EXPECT_FALSE(ini.sectionExists("Lumadex"));
    EXPECT_FALSE(QFile::exists(ini.fileName()));
    ini.deleteKey("Lumadex", "GERAPADPOR"); // nothing to delete: no file appears
    EXPECT_FALSE(QFile::exists(ini.fileName()));

    ini.writeString("Lumadex", "GERAPADPOR", "1");
    ini.writeInteger("Lumadex", "TAMANHO_ERRO", 120);
    EXPECT_EQ(bytes("LumadexPARAM.INI"), QByteArray("[Lumadex]\r\nGERAPADPOR=1\r\nTAMANHO_ERRO=120\r\n"));
    EXPECT_EQ(ini.readInteger("lumadex", "tamanho_erro", 0), 120);
    // The listing also shows that writing leaves no helper file beside the INI.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"LumadexPARAM.INI"}));

    // The caller makes folders: a write into a missing one fails loudly and creates nothing.
    txt::IniFile nowhere(dir.filePath("falta/LumadexPARAM.INI"));
    EXPECT_THROW(nowhere.writeString("Lumadex", "A", "1"), txt::FileError);
    EXPECT_FALSE(QDir(dir.filePath("falta")).exists());
}

TEST_F(IniTest, RefusesNamesAndValuesThatWouldBreakTheFile)
{
    put(kShared);
    txt::IniFile ini(path());
    // Written as given, this value would add a second [VURM] header to the file. The names below
    // would be misread in a similar way: ;A=1 is a comment, and a ] ends the section name early.
    EXPECT_THROW(ini.writeString("VURM", "Ano", "2024\r\n[VURM]"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("VURM", "A=B", "1"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("VURM", "", "1"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("VU]RM", "A", "1"), std::invalid_argument);
    EXPECT_THROW(ini.writeString("VURM", ";A", "1"), std::invalid_argument);
    EXPECT_EQ(bytes(), kShared);
}

} // namespace
