/*
 * Checks how short codes are turned into data folders and database names, and where the
 * configuration file is looked up. ResolveDirectoryCode works on a VurmSettings alone and reports
 * a path plus, for some codes, a folder to create; the first tests compare it with tables.
 * RetornaDiretorio does the same from VURM.INI on disk and makes the folder, so those tests run
 * inside ConfigFolder, which moves the executable's folder and the environment into a temporary
 * directory. They rewrite VURM.INI between calls and expect the next call to see the new values.
 */
#include "core/trataerros.h"

#include "core/funcoes.h"
#include "platform/text/textfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// One code and what it must resolve to. An empty folder means the code only names a place and
// creates nothing.
struct CodeCase {
    const char *code;
    QString path;
    QString folder = QString(); // folder that must exist before use
    // True when missing parents are made as well, false when just the last folder is.
    bool allLevels = false;
};

void expectCodes(const VurmSettings &settings, const std::vector<CodeCase> &cases)
{
    for (const CodeCase &c : cases) {
        const DirectoryCode got = ResolveDirectoryCode(settings, QString::fromLatin1(c.code));
        EXPECT_EQ(got.path, c.path) << c.code;
        EXPECT_EQ(got.folderToCreate, c.folder) << c.code;
        // Without a folder to create the flag has no meaning, so it is left unchecked.
        if (!c.folder.isEmpty()) {
            EXPECT_EQ(got.allLevels, c.allLevels) << c.code;
        }
    }
}

// Server on Linux; the workstation sees the same base folder through a Windows share.
VurmSettings serverSettings()
{
    VurmSettings s;
    s.ano = QStringLiteral("2023");
    s.servidor = QStringLiteral("srv");
    // Differs from the main server so that the photo codes show which one they use: BF starts with
    // fotosrv, B with srv.
    s.servidorFotos = QStringLiteral("fotosrv");
    s.servidorTabdef = s.servidor;
    s.soServidor = QStringLiteral("LINUX");
    s.caminhoBaseDados = QStringLiteral("/dados/VURM_8/");
    s.caminhoBaseFotos = QStringLiteral("/fotos/");
    s.diretorioServidor = QStringLiteral("Z:\\vurm_8\\Cidades\\X\\");
    // Gives /dados/VURM_8 without a trailing separator; TB adds the separator itself before
    // TABDEF.
    s.caminhoBaseDadosTabdef = VurmRoot(s.caminhoBaseDados);
    s.diretorioServidorTabdef = s.diretorioServidor;
    s.diretorioServidorFotos = s.diretorioServidor;
    return s;
}

TEST(RetornaDiretorio, ServerModeCodes)
{
    const QString dir = QStringLiteral("Z:\\vurm_8\\Cidades\\X\\");
    // D codes go through the share, B codes name the server and its own path, and BK codes give
    // that path without the server. A alone means one year back and a suffix sets the distance, so
    // DA3 is 2023 - 3 = 2020. In B3A7 the 3 decides and the 7 is ignored. BKAB and TPB return the
    // server's path but create the folder through the share, the only way the workstation reaches
    // it. Unknown codes give an empty path.
    expectCodes(serverSettings(), {
        {"D", dir + "ARQ2023\\"},
        {"DF", dir + "FOTOS\\"},
        {"B", "srv:/dados/VURM_8/ARQ2023/"},
        {"BF", "fotosrv:/fotos/FOTOS/VURMFOTOS.FDB"},
        {"DA", dir + "ARQ2022\\"},
        {"DA3", dir + "ARQ2020\\"},
        {"DS", dir + "ARQ2024\\"},
        {"DS2", dir + "ARQ2021\\"}, // a suffix always counts back
        {"BA", "srv:/dados/VURM_8/ARQ2022/"},
        {"BA3", "srv:/dados/VURM_8/ARQ2020/"},
        {"BS", "srv:/dados/VURM_8/ARQ2024/"},
        {"BS1", "srv:/dados/VURM_8/ARQ2022/"},
        {"B2A", "srv:/dados/VURM_8/ARQ2021/"},
        {"B3A", "srv:/dados/VURM_8/ARQ2020/"},
        {"B4A", "srv:/dados/VURM_8/ARQ2019/"},
        {"B5A", "srv:/dados/VURM_8/ARQ2018/"},
        {"B3A7", "srv:/dados/VURM_8/ARQ2020/"},
        {"TD", "Z:\\VURM_8\\TABDEF\\", "Z:\\VURM_8\\TABDEF\\", true},
        {"TB", "srv:/dados/VURM_8/TABDEF/"},
        {"BK", "/dados/VURM_8/ARQ2023/"},
        {"BKF", "/fotos/FOTOS/VURMFOTOS.FDB"},
        {"BKA", "/dados/VURM_8/ARQ2022/"},
        {"BKT", "/dados/VURM_8/ARQ2023/TEMP/"},
        {"BKAD", dir + "ARQ2023\\BCK\\", dir + "ARQ2023\\BCK\\", true},
        {"BKAB", "/dados/VURM_8/ARQ2023\\BCK\\", dir + "ARQ2023\\BCK\\", true},
        {"AP", dir},
        {"TPD", dir + "ARQ2023\\TEMP\\", dir + "ARQ2023\\TEMP\\", false},
        {"TPB", "/dados/VURM_8/ARQ2023\\TEMP\\", dir + "ARQ2023\\TEMP\\", false},
        {"DE", dir + "ARQ2023\\EXPORTA\\", dir + "ARQ2023\\EXPORTA\\", true},
        {"DI", dir + "ARQ2023\\IMPORTA\\", dir + "ARQ2023\\IMPORTA\\", true},
        {"RTM", dir + "RTM\\", dir + "RTM\\", false},
        {"EXE", "Z:\\VURM_8\\"},
        {"da", dir + "ARQ2022\\"},
        {"bKaD", dir + "ARQ2023\\BCK\\", dir + "ARQ2023\\BCK\\", true},
        {"XYZ", QString()},
        {"B2", QString()},
    });

    VurmSettings s = serverSettings();
    s.caminhoBaseDadosTabdef = QStringLiteral("/tab");
    // A photo location that already names a database file is used as it stands, trailing blank
    // included, instead of getting FOTOS/VURMFOTOS.FDB appended.
    s.caminhoBaseFotos = QStringLiteral("/fotos/outra.fdb ");
    expectCodes(s, {{"TB", "srv:/tab/TABDEF/"}, {"BF", "fotosrv:/fotos/outra.fdb "}, {"BKF", "/fotos/outra.fdb "}});

    // Only exactly "LINUX" selects "/" as the server separator.
    s = serverSettings();
    s.soServidor = QStringLiteral("linux");
    expectCodes(s, {{"B", "srv:/dados/VURM_8/ARQ2023\\"}, {"TB", "srv:/dados/VURM_8\\TABDEF\\"}});
}

TEST(RetornaDiretorio, LocalModeCodes)
{
    // No server is named, so D, B and BK all give the same local folder, with no server prefix.
    VurmSettings s;
    s.ano = QStringLiteral("2023");
    s.soServidor = QStringLiteral("WINDOWS");
    s.caminhoBaseDados = QStringLiteral("C:\\VURM_8\\Cidades\\X\\");
    const QString cbd = s.caminhoBaseDados;
    // In this mode a code without a rule of its own ends up here rather than giving an empty path.
    // That includes unknown ones such as XYZ, and B5A, although B4A still counts back to 2019.
    const QString tabdef = QStringLiteral("C:\\VURM_8\\TABDEF\\");
    expectCodes(s, {
        {"D", cbd + "ARQ2023\\"},
        {"B", cbd + "ARQ2023\\"},
        {"BK", cbd + "ARQ2023\\"},
        {"BA", cbd + "ARQ2022\\"},
        {"DA", cbd + "ARQ2022\\"},
        {"DA2", cbd + "ARQ2021\\"},
        {"B2A", cbd + "ARQ2021\\"},
        {"B3A", cbd + "ARQ2020\\"},
        {"B4A", cbd + "ARQ2019\\"},
        {"AP", cbd},
        {"BKAD", cbd + "ARQ2023\\BCK\\", cbd + "ARQ2023\\BCK\\", true},
        {"BKAB", cbd + "ARQ2023\\BCK\\", cbd + "ARQ2023\\BCK\\", true},
        {"TPB", cbd + "ARQ2023\\TEMP\\", cbd + "ARQ2023\\TEMP\\", false},
        {"TPD", cbd + "ARQ2023\\TEMP\\", cbd + "ARQ2023\\TEMP\\", false},
        {"DE", cbd + "ARQ2023\\EXPORTA\\", cbd + "ARQ2023\\EXPORTA\\", true},
        {"DI", cbd + "ARQ2023\\IMPORTA\\", cbd + "ARQ2023\\IMPORTA\\", true},
        {"RTM", cbd + "RTM\\", cbd + "RTM\\", false},
        {"EXE", "C:\\VURM_8\\"},
        {"TB", tabdef},
        {"TD", tabdef},
        {"B5A", tabdef},
        {"DF", tabdef},
        {"BF", tabdef},
        {"DS", tabdef},
        {"BS", tabdef},
        {"BKF", tabdef},
        {"BKA", tabdef},
        {"BKT", tabdef},
        {"XYZ", tabdef},
        {"tb", tabdef},
    });

    // Without a base folder the locations are relative.
    s.caminhoBaseDados.clear();
    expectCodes(s, {{"D", "ARQ2023\\"}, {"EXE", "\\"}});
    s.soServidor = QStringLiteral("LINUX");
    s.caminhoBaseDados = QStringLiteral("/srv/vurm_8/x/");
    // The separator follows soServidor in local mode as well.
    expectCodes(s, {{"D", "/srv/vurm_8/x/ARQ2023/"}, {"TB", "/srv/VURM_8/TABDEF/"}});
}

TEST(RetornaDiretorio, YearsMustBeIntegers)
{
    VurmSettings s = serverSettings();
    s.ano = QStringLiteral("20x3");
    // D only pastes the year into the folder name, so any text passes. BA has to subtract from it
    // and therefore needs a number.
    EXPECT_EQ(ResolveDirectoryCode(s, QStringLiteral("D")).path, QStringLiteral("Z:\\vurm_8\\Cidades\\X\\ARQ20x3\\"));
    EXPECT_THROW(ResolveDirectoryCode(s, QStringLiteral("BA")), ConversionError);
    s.ano = QStringLiteral("2023");
    EXPECT_THROW(ResolveDirectoryCode(s, QStringLiteral("DAx")), ConversionError);
    s.servidor.clear();
    // With the server cleared this goes through the local rules, where the whole suffix must be a
    // number too: 1x is refused, not read as 1.
    EXPECT_THROW(ResolveDirectoryCode(s, QStringLiteral("BA1x")), ConversionError);
}

TEST(RetornaDiretorio, RootCutsAfterTheFirstVurm8)
{
    // The cut is made at the first match whatever its case, and the result has no trailing
    // separator. A path without the marker comes back unchanged, separator included.
    EXPECT_EQ(VurmRoot(QStringLiteral("C:\\vurm_8\\a\\VURM_8\\b")), QStringLiteral("C:\\VURM_8"));
    EXPECT_EQ(VurmRoot(QStringLiteral("/dados/x/")), QStringLiteral("/dados/x/"));
}

// ---- configuration file on disk ---------------------------------------------------------------

void writeIni(const QString &path, const QString &body)
{
    QFile f(path);
    // A failed ASSERT leaves only this helper, so the calling test goes on and fails later on its
    // own checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = body;
    // The files get Windows line ends and Latin-1 text, which is what the byte comparisons of the
    // copies work on.
    text.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    f.write(text.toLatin1());
}

QByteArray contents(const QString &path)
{
    QFile f(path);
    // A missing file reads as empty, so comparing it with a written original fails rather than
    // passing unnoticed.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test its own executable folder and per-user folder under a temporary directory, and
// puts the process-wide settings back afterwards. Without that, later tests in the same process
// would see these folders.
class ConfigFolder : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString exe; // the executable's folder, with its trailing separator
    QString appData;
    int installs = 0;

    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        for (const char *name : {"APPDATA", "USERDOMAIN", "XDG_CONFIG_HOME"}) {
            // Saved before anything is changed. nullopt records a variable that was not set at
            // all, which TearDown must remove rather than set to an empty text.
            saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        }
        // The folder above bin has a blank in its name because one of the per-user paths is built
        // from it, with the blank turned into an underscore.
        exe = tmp.path() + QStringLiteral("/Minha Cidade/bin/");
        QDir().mkpath(exe);
        setExecutableFolder(exe);
        appData = tmp.path() + QStringLiteral("/Roaming");
        qputenv("APPDATA", appData.toLocal8Bit());
        qunsetenv("USERDOMAIN");
        setExceptionHandlerInstaller([this] { ++installs; });
    }

    void TearDown() override
    {
        setExecutableFolder(QString());
        // The installed function holds a pointer to this fixture, so it has to be removed before
        // the fixture is destroyed.
        setExceptionHandlerInstaller({});
        for (const auto &[name, value] : saved) {
            if (value) qputenv(name, *value);
            else qunsetenv(name);
        }
    }

    QString perUserFolder() const { return appData + QStringLiteral("/Calvenor/VURM_8/"); }

private:
    std::vector<std::pair<const char *, std::optional<QByteArray>>> saved;
};

TEST_F(ConfigFolder, ExecutableFolderUnlessTerminalServices)
{
    // A lower-case s does not switch terminal services on; the value must be a capital S, though
    // blanks around it are accepted, as the next test shows.
    writeIni(exe + "VURM.INI", "[VURM]\nAno=2023\nTERMINAL_SERVICES=s\n");
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("VURM.INI")), exe);
    writeIni(exe + "VURM.INI", "[VURM]\nAno=2023\n");
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("VURM.INI")), exe);
    EXPECT_FALSE(QDir(perUserFolder()).exists());
    EXPECT_EQ(installs, 2); // the exception handler is installed on every lookup
}

TEST_F(ConfigFolder, PerUserCopyIsMadeOnceAndNeverRefreshed)
{
    writeIni(exe + "VURM.INI",
             "[VURM]\nAno=2023\nDLL=fbclient.so\nTERMINAL_SERVICES= S \nCaminho_Base_Dados=/um/\n");
    const QByteArray original = contents(exe + "VURM.INI");
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("VURM.INI")), perUserFolder());
    // The copy is byte for byte, so the spacing and the order of the keys survive.
    EXPECT_EQ(contents(perUserFolder() + "VURM.INI"), original);

    // A new exercise and a new base folder in the executable folder's file.
    writeIni(exe + "VURM.INI",
             "[VURM]\nano=2024\ndll=outra.so\nTERMINAL_SERVICES=S\nCaminho_Base_Dados=/dois/\n");
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("VURM.INI")), perUserFolder());
    EXPECT_EQ(contents(perUserFolder() + "VURM.INI"), original);

    // The user's copy keeps its folders, but the year and the client library always follow the
    // executable folder's file, so the database name and its folder agree.
    const VurmSettings s = LeConfiguracaoVurm();
    // The second file spells the keys ano and dll in lower case, and they are still found.
    EXPECT_EQ(s.ano, QStringLiteral("2024"));
    EXPECT_EQ(s.dll, QStringLiteral("outra.so"));
    EXPECT_EQ(s.caminhoBaseDados, QStringLiteral("/um/"));
    // Both sources meet here: /um/ comes from the user's copy, 2024 from the executable folder's
    // file. No server system is given, so the separator added is a backslash.
    EXPECT_EQ(RetornaDiretorio(QStringLiteral("B")), QStringLiteral("/um/ARQ2024\\"));
}

TEST_F(ConfigFolder, PerUserFallbacks)
{
    writeIni(exe + "VURM.INI", "[VURM]\nTERMINAL_SERVICES=S\n");

    // Installations named after the parent of the executable's folder.
    qputenv("USERDOMAIN", " zeridiridi ");
    // The domain is recognised despite the blanks around it and adds a level named Minha_Cidade,
    // which keeps installations apart under one APPDATA.
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("VURM.INI")),
              appData + QStringLiteral("/Calvenor/Minha_Cidade/VURM_8/"));
    qunsetenv("USERDOMAIN");

    // Without APPDATA the user's configuration folder of this system holds the copy.
    qunsetenv("APPDATA");
    const QString xdg = tmp.path() + QStringLiteral("/xdg");
    qputenv("XDG_CONFIG_HOME", xdg.toLocal8Bit());
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("VURM.INI")), xdg + QStringLiteral("/Calvenor/VURM_8/"));

    // A per-user folder that cannot be made, or a file that is not there to copy: the
    // executable's folder, silently.
    writeIni(tmp.path() + "/blocker", "x");
    // APPDATA now names an ordinary file, and no folder can be made beneath a file.
    qputenv("APPDATA", (tmp.path() + QStringLiteral("/blocker")).toLocal8Bit());
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("VURM.INI")), exe);
    qputenv("APPDATA", appData.toLocal8Bit());
    // APPDATA is usable again, but the executable's folder has no OUTRO.INI to copy.
    EXPECT_EQ(DiretorioConfiguracao(QStringLiteral("OUTRO.INI")), exe);
}

TEST_F(ConfigFolder, CodesCreateTheirFolders)
{
    const QString share = tmp.path() + QStringLiteral("/share/");
    writeIni(exe + "VURM.INI", QStringLiteral("[VURM]\nAno=2023\nServidor=srv\nSO_Servidor=LINUX\n"
                                              "Caminho_Base_Dados=/dados/\nDiretorio_Servidor=%1\n").arg(share));

    EXPECT_EQ(RetornaDiretorio(QStringLiteral("D")), share + QStringLiteral("ARQ2023\\"));
    // D only names its folder; even the share itself has not been made yet.
    EXPECT_FALSE(QDir(share).exists());

    EXPECT_EQ(RetornaDiretorio(QStringLiteral("DE")), share + QStringLiteral("ARQ2023\\EXPORTA\\"));
    // The returned text keeps its backslashes, but the folder on disk is made with real levels,
    // ARQ2023 and then EXPORTA.
    EXPECT_TRUE(QDir(share + QStringLiteral("ARQ2023/EXPORTA")).exists());
    EXPECT_EQ(RetornaDiretorio(QStringLiteral("TPB")), QStringLiteral("/dados/ARQ2023\\TEMP\\"));
    // TPB makes one level only and works here because DE has already created ARQ2023. Swapping the
    // two calls would make it fail.
    EXPECT_TRUE(QDir(share + QStringLiteral("ARQ2023/TEMP")).exists());

    // One level only: the missing parent makes it fail with the folder's name.
    writeIni(exe + "VURM.INI", QStringLiteral("[VURM]\nAno=2023\nServidor=srv\nDiretorio_Servidor=%1nada/\n").arg(share));
    // Caught by hand because the wording is checked as well as the type; ADD_FAILURE covers the
    // case where nothing is thrown.
    try {
        RetornaDiretorio(QStringLiteral("RTM"));
        ADD_FAILURE() << "no exception";
    } catch (const txt::FileError &e) {
        EXPECT_EQ(QString::fromStdString(e.what()),
                  QStringLiteral("Não é possível criar o diretório: ") + share + QStringLiteral("nada/RTM\\"));
    }
    // DI makes every missing level, so it succeeds under the same nada folder whose absence
    // stopped RTM.
    EXPECT_EQ(RetornaDiretorio(QStringLiteral("DI")), share + QStringLiteral("nada/ARQ2023\\IMPORTA\\"));
    EXPECT_TRUE(QDir(share + QStringLiteral("nada/ARQ2023/IMPORTA")).exists());
}

TEST(LeVariavelAmbiente, EmptyWhenAbsent)
{
    qputenv("LUMADEX_TEST_VAR", "valor");
    EXPECT_EQ(LeVariavelAmbiente(QStringLiteral("LUMADEX_TEST_VAR")), QStringLiteral("valor"));
    // Removed again here, which both prepares the second check and leaves the environment as it
    // was.
    qunsetenv("LUMADEX_TEST_VAR");
    EXPECT_EQ(LeVariavelAmbiente(QStringLiteral("LUMADEX_TEST_VAR")), QString());
}

} // namespace
