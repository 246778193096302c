/*
 * Finds the program's configuration file, reads its settings and turns short directory codes into
 * paths. The file lies beside the executable or, in terminal-services mode, in a per-user copy
 * made on first use. LeConfiguracaoVurm merges both sources into one settings record, and
 * ResolveDirectoryCode computes a path from that record without touching the disk.
 * RetornaDiretorio joins the two and creates the folder where the code asks for it. Two
 * process-wide values, an installer callback and an executable folder override, should be set
 * before the first lookup that depends on them.
 */
#include "core/trataerros.h"

#include "core/funcoes.h"
#include "core/tcetexto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include "platform/text/inifile.h"
#include "platform/text/textfile.h"

#include <stdexcept>

namespace {

// The static inside the function is built on first call, so it already exists if the
// initialisation of another file's globals uses it.
std::function<void()> &exceptionHandlerInstaller()
{
    static std::function<void()> installer;
    return installer;
}

QString &executableFolderOverride()
{
    static QString folder;
    return folder;
}

const QString kVurmIni = QStringLiteral("VURM.INI");
const QString kSection = QStringLiteral("VURM");

bool fileExists(const QString &path)
{
    // A folder bearing the same name does not count as the file.
    return QFileInfo(nativePath(path)).isFile();
}

QString withTrailingSeparator(const QString &folder)
{
    // Either kind of slash is accepted as an ending, whatever the platform, because the configured
    // paths may be Windows paths.
    if (folder.endsWith(u'/') || folder.endsWith(u'\\')) return folder;
    return folder + QDir::separator();
}

QString appendIfMissing(const QString &text, const QString &suffix)
{
    return text.endsWith(suffix) ? text : text + suffix;
}

int toInteger(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    // Empty text and text such as "20x4" raise ConversionError instead of passing on as year 0.
    if (!ok) throw ConversionError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text));
    return value;
}

// Extension of a file name: from its last "." after the last folder or drive delimiter.
QString extensionOf(const QString &path)
{
    // For C:\a.b\fotos the last dot is at 4 and the last delimiter at 6, so the dot belongs to a
    // folder and the result is empty. With neither present both are -1, which also gives an empty
    // result.
    const qsizetype dot = path.lastIndexOf(u'.');
    const qsizetype delimiter = std::max({path.lastIndexOf(u'\\'), path.lastIndexOf(u'/'), path.lastIndexOf(u':')});
    return dot > delimiter ? path.mid(dot) : QString();
}

} // namespace

// ---- hooks --------------------------------------------------------------------------------------

void setExceptionHandlerInstaller(std::function<void()> installer)
{
    exceptionHandlerInstaller() = std::move(installer);
}

QString executableFolder()
{
    // An empty override means none is set, so passing an empty text to setExecutableFolder
    // restores the application's real folder.
    const QString &override = executableFolderOverride();
    const QString folder = override.isEmpty() ? QCoreApplication::applicationDirPath() : override;
    return withTrailingSeparator(QDir::toNativeSeparators(folder));
}

void setExecutableFolder(const QString &folder)
{
    executableFolderOverride() = folder;
}

QString userDataFolder()
{
    // APPDATA wins when it holds a value; otherwise Qt supplies the generic configuration folder.
    const QString appData = LeVariavelAmbiente(QStringLiteral("APPDATA"));
    if (!TextoVazio(appData)) return appData;
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

// ---- configuration file -------------------------------------------------------------------------

QString LeVariavelAmbiente(const QString &Name)
{
    return qEnvironmentVariable(Name.toLocal8Bit().constData());
}

QString DiretorioConfiguracao(const QString &FileName)
{
    // Runs on every lookup, so an installer has to tolerate repeated calls. The test is needed
    // because calling an empty std::function throws.
    if (exceptionHandlerInstaller()) exceptionHandlerInstaller()();

    const QString exeFolder = executableFolder();

    QString perUser = userDataFolder();
    if (!TextoVazio(perUser)) {
        // The separator follows the style of the folder itself: one forward slash anywhere selects
        // "/".
        const QString s = perUser.contains(u'/') ? QStringLiteral("/") : QStringLiteral("\\");
        perUser += s + QStringLiteral("Calvenor") + s;
        if (tce_detail::upperAscii(LeVariavelAmbiente(QStringLiteral("USERDOMAIN")).trimmed()) == QLatin1String("ZERIDIRIDI")) {
            // The installation's own name: the parent of the executable's folder.
            QString installation = exeFolder;
            installation.replace(u' ', u'_');
            const QStringList pieces = installation.trimmed().split(QRegularExpression(QStringLiteral("[\\\\/]")));
            if (pieces.size() > 2 && !TextoVazio(pieces[pieces.size() - 3]))
                perUser += pieces[pieces.size() - 3].trimmed() + s;
        }
        perUser += QStringLiteral("VURM_8") + s;
    } else {
        perUser.clear();
    }

    // The mode must come from the file beside the executable, since it decides whether a per-user
    // copy is used at all.
    const txt::IniFile exeIni(nativePath(exeFolder + kVurmIni));
    const bool perUserMode = exeIni.readString(kSection, QStringLiteral("TERMINAL_SERVICES"), QStringLiteral("N")).trimmed()
                             == QLatin1String("S");
    if (!perUserMode || perUser.isEmpty()) return exeFolder;

    if (!fileExists(perUser + FileName)) {
        // The copy is made once; an existing copy is never overwritten.
        if (!QDir().mkpath(nativePath(perUser))) return exeFolder;
        // Each failure on the way to a per-user copy falls back to the executable's folder, so the
        // caller gets a folder rather than an error.
        if (!QFile::copy(nativePath(exeFolder + FileName), nativePath(perUser + FileName))) return exeFolder;
    }
    return fileExists(perUser + FileName) ? perUser : exeFolder;
}

QString LeConfiguracaoLumadex(const QString &chave, const QString &padrao)
{
    // This section is read beside the executable even in per-user mode. A key present but empty
    // yields the default, like a missing key.
    const QString v = txt::IniFile(nativePath(executableFolder() + kVurmIni)).readString(QStringLiteral("Lumadex"), chave);
    return v.isEmpty() ? padrao : v;
}

VurmSettings LeConfiguracaoVurm()
{
    const txt::IniFile exeIni(nativePath(executableFolder() + kVurmIni));
    // Year, client library and mode come from exeIni, the rest from the file DiretorioConfiguracao
    // chooses. Since existing copies are not refreshed, a new year set beside the executable
    // reaches every user, but a new server name does not reach those who already have a copy.
    const txt::IniFile ini(nativePath(DiretorioConfiguracao(kVurmIni) + kVurmIni));
    auto read = [&](const char *key, const QString &def = QString()) {
        return ini.readString(kSection, QString::fromLatin1(key), def);
    };

    VurmSettings s;
    s.ano = exeIni.readString(kSection, QStringLiteral("Ano"), QString());
    s.dll = exeIni.readString(kSection, QStringLiteral("DLL"), QString());
    s.terminalServices = exeIni.readString(kSection, QStringLiteral("TERMINAL_SERVICES"), QStringLiteral("N"));
    s.servidor = read("Servidor");
    s.servidorFotos = read("ServidorFOTOS");
    s.servidorTabdef = read("ServidorTABDEF");
    if (s.servidorTabdef.isEmpty()) s.servidorTabdef = s.servidor;
    s.soServidor = read("SO_Servidor", QStringLiteral("WINDOWS"));
    s.caminhoBaseDados = read("Caminho_Base_Dados");
    s.caminhoBaseFotos = read("Caminho_Base_Fotos");
    s.diretorioServidor = read("Diretorio_Servidor");
    s.caminhoBaseDadosTabdef = read("Caminho_Base_Dados_TABDEF");
    // The fallbacks use values read earlier, so the order of these reads matters. VurmRoot returns
    // no trailing separator; ResolveDirectoryCode adds it.
    if (s.caminhoBaseDadosTabdef.isEmpty()) s.caminhoBaseDadosTabdef = VurmRoot(s.caminhoBaseDados);
    s.diretorioServidorTabdef = read("Diretorio_Servidor_TABDEF");
    // Unlike the two fallbacks above, this one also applies when the value consists only of
    // blanks.
    if (TextoVazio(s.diretorioServidorTabdef.trimmed())) s.diretorioServidorTabdef = s.diretorioServidor;
    s.diretorioServidorFotos = read("Diretorio_Servidor_FOTOS");
    if (TextoVazio(s.diretorioServidorFotos.trimmed())) s.diretorioServidorFotos = s.diretorioServidor;
    return s;
}

// ---- directory codes ----------------------------------------------------------------------------

QString VurmRoot(const QString &path)
{
    const QString marker = QStringLiteral("VURM_8");
    const qsizetype at = path.indexOf(marker, 0, Qt::CaseInsensitive);
    if (at < 0) return path;
    return path.left(at) + marker;
}

// The first matching test decides. Codes may be given in lower case but are not trimmed. Base
// paths must already end in their separator, because ARQ and the other folder names are appended
// directly.
DirectoryCode ResolveDirectoryCode(const VurmSettings &s, const QString &codeIn)
{
    const QString code = tce_detail::upperAscii(codeIn);
    // sR separates the parts of database paths and follows the server's system; bs is used in
    // folders built on DIR, which take backslashes even with a LINUX server.
    const QString sR = s.soServidor == QLatin1String("LINUX") ? QStringLiteral("/") : QStringLiteral("\\");
    const QString bs = QStringLiteral("\\");
    const QString &Y = s.ano;
    const QString &CBD = s.caminhoBaseDados;
    const QString &DIR = s.diretorioServidor;
    const QString &SRV = s.servidor;

    // Only codes that calculate a year need a numeric one; the others insert Y as text.
    auto year = [&](int delta) { return QString::number(toInteger(Y) + delta); };
    // Year of a code with an optional numeric suffix n from its third character: Y - n, or the
    // row's own year without a suffix.
    auto suffixYear = [&](int deltaWithoutSuffix) {
        // With year 2024, BA gives 2023 and BA3 gives 2021. A suffix that is not a number raises
        // ConversionError.
        const QString rest = code.mid(2);
        return rest.isEmpty() ? year(deltaWithoutSuffix) : year(-toInteger(rest));
    };
    auto fotosFile = [&](const QString &base) {
        // A base that already names an .FDB file, in any case, is taken whole; otherwise it is a
        // folder to which the photo database's path is added.
        if (tce_detail::upperAscii(extensionOf(base.trimmed())) == QLatin1String(".FDB")) return base;
        return base + QStringLiteral("FOTOS") + sR + QStringLiteral("VURMFOTOS.FDB");
    };
    // The empty folder tells RetornaDiretorio to create nothing.
    auto plain = [](const QString &path) { return DirectoryCode{path, QString(), false}; };
    auto created = [](const QString &path, const QString &folder, bool allLevels) {
        return DirectoryCode{path, folder, allLevels};
    };
    const QString first2 = code.left(2);
    const QString first3 = code.left(3);

    // A configured server selects this branch, where database paths and file folders can differ;
    // without one, the local rules below apply.
    if (!SRV.isEmpty()) {
        const QString db = SRV + u':' + CBD + QStringLiteral("ARQ");
        if (code == QLatin1String("D")) return plain(DIR + QStringLiteral("ARQ") + Y + bs);
        if (code == QLatin1String("DF")) return plain(s.diretorioServidorFotos + QStringLiteral("FOTOS") + bs);
        if (code == QLatin1String("B")) return plain(db + Y + sR);
        if (code == QLatin1String("BF")) return plain(fotosFile(s.servidorFotos + u':' + s.caminhoBaseFotos));
        if (first2 == QLatin1String("DA")) return plain(DIR + QStringLiteral("ARQ") + suffixYear(-1) + bs);
        if (first2 == QLatin1String("DS")) return plain(DIR + QStringLiteral("ARQ") + suffixYear(+1) + bs);
        if (first2 == QLatin1String("BA")) return plain(db + suffixYear(-1) + sR);
        if (first2 == QLatin1String("BS")) return plain(db + suffixYear(+1) + sR);
        for (int n = 2; n <= 5; ++n) {
            // With year 2024, B3A gives 2021. These codes escape the BA test above because their
            // second character is a digit.
            if (first3 == QStringLiteral("B%1A").arg(n)) return plain(db + year(-n) + sR);
        }
        if (code == QLatin1String("TD")) {
            const QString folder = appendIfMissing(VurmRoot(s.diretorioServidorTabdef), bs) + QStringLiteral("TABDEF") + bs;
            return created(folder, folder, true);
        }
        if (code == QLatin1String("TB"))
            return plain(s.servidorTabdef + u':' + appendIfMissing(s.caminhoBaseDadosTabdef, sR) + QStringLiteral("TABDEF") + sR);
        // The BK codes leave out the server prefix. They are compared whole, so BKA is not
        // mistaken for a BK with a suffix.
        if (code == QLatin1String("BK")) return plain(CBD + QStringLiteral("ARQ") + Y + sR);
        if (code == QLatin1String("BKF")) return plain(fotosFile(s.caminhoBaseFotos));
        if (code == QLatin1String("BKA")) return plain(CBD + QStringLiteral("ARQ") + year(-1) + sR);
        if (code == QLatin1String("BKT")) return plain(CBD + QStringLiteral("ARQ") + Y + sR + QStringLiteral("TEMP") + sR);
        const QString backupFolder = DIR + QStringLiteral("ARQ") + Y + bs + QStringLiteral("BCK") + bs;
        if (code == QLatin1String("BKAD")) return created(backupFolder, backupFolder, true);
        // The path returned lies under CBD while the folder to create lies under DIR, so the
        // caller gets a different spelling from the one used to create it. TPB below works the
        // same way.
        if (code == QLatin1String("BKAB"))
            return created(CBD + QStringLiteral("ARQ") + Y + bs + QStringLiteral("BCK") + bs, backupFolder, true);
        if (code == QLatin1String("AP")) return plain(DIR);
        const QString tempFolder = DIR + QStringLiteral("ARQ") + Y + bs + QStringLiteral("TEMP") + bs;
        // Only the last level is created for TEMP, so the year's folder must already exist.
        if (code == QLatin1String("TPD")) return created(tempFolder, tempFolder, false);
        if (code == QLatin1String("TPB"))
            return created(CBD + QStringLiteral("ARQ") + Y + bs + QStringLiteral("TEMP") + bs, tempFolder, false);
        if (code == QLatin1String("DE") || code == QLatin1String("DI")) {
            const QString folder = DIR + QStringLiteral("ARQ") + Y + bs
                                   + (code == QLatin1String("DE") ? QStringLiteral("EXPORTA") : QStringLiteral("IMPORTA")) + bs;
            return created(folder, folder, true);
        }
        if (code == QLatin1String("RTM")) {
            const QString folder = DIR + QStringLiteral("RTM") + bs;
            return created(folder, folder, false);
        }
        if (code == QLatin1String("EXE")) return plain(appendIfMissing(VurmRoot(DIR), bs));
        // With a server, an unknown code gives an empty path and creates nothing.
        return plain(QString());
    }

    // Local mode: the database location and the folder coincide.
    const QString arq = CBD + QStringLiteral("ARQ");
    if (code == QLatin1String("B") || code == QLatin1String("D") || code == QLatin1String("BK")) return plain(arq + Y + sR);
    if (first2 == QLatin1String("BA") || first2 == QLatin1String("DA")) return plain(arq + suffixYear(-1) + sR);
    for (int n = 2; n <= 4; ++n) {
        if (first3 == QStringLiteral("B%1A").arg(n)) return plain(arq + year(-n) + sR);
    }
    if (code == QLatin1String("AP")) return plain(CBD);
    // Without a server the two backup codes give the same folder, as do TPB and TPD below.
    if (code == QLatin1String("BKAD") || code == QLatin1String("BKAB")) {
        const QString folder = arq + Y + sR + QStringLiteral("BCK") + sR;
        return created(folder, folder, true);
    }
    if (code == QLatin1String("TPB") || code == QLatin1String("TPD")) {
        const QString folder = arq + Y + sR + QStringLiteral("TEMP") + sR;
        return created(folder, folder, false);
    }
    if (code == QLatin1String("DE") || code == QLatin1String("DI")) {
        const QString folder =
            arq + Y + sR + (code == QLatin1String("DE") ? QStringLiteral("EXPORTA") : QStringLiteral("IMPORTA")) + sR;
        return created(folder, folder, true);
    }
    if (code == QLatin1String("RTM")) {
        const QString folder = CBD + QStringLiteral("RTM") + sR;
        return created(folder, folder, false);
    }
    if (code == QLatin1String("EXE")) return plain(appendIfMissing(VurmRoot(CBD), sR));
    // Whatever is left, including TD, TB and unknown codes, gets the TABDEF folder, which is not
    // created here.
    return plain(appendIfMissing(VurmRoot(CBD), sR) + QStringLiteral("TABDEF") + sR);
}

QString RetornaDiretorio(const QString &Code)
{
    // Settings are read afresh on every call, so edits to the file take effect without a restart.
    const DirectoryCode resolved = ResolveDirectoryCode(LeConfiguracaoVurm(), Code);
    if (!resolved.folderToCreate.isEmpty()) {
        const QString native = nativePath(resolved.folderToCreate);
        if (!QDir(native).exists()) {
            // mkdir fails when the parent is missing, whereas mkpath creates the missing levels.
            // Success is confirmed by looking for the folder again, and a failure raises FileError
            // with the path as configured.
            const bool made = resolved.allLevels ? QDir().mkpath(native) : QDir().mkdir(native);
            if (!made || !QDir(native).exists())
                throw txt::FileError(QStringLiteral("Não é possível criar o diretório: ") + resolved.folderToCreate,
                                     resolved.folderToCreate);
        }
    }
    return resolved.path;
}
